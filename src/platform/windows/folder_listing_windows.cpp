// Sub-folder listings on Windows: the system's enumeration flags directories,
// and names come back in Shift-JIS like the file scan's. A folder whose name
// has no Shift-JIS form cannot be named in a settings file and is left out.
#include <filesystem>
#include <system_error>

#include "base/cp932.h"
#include "platform/directory_scan.h"
#include "platform/file_handles.h"
#include "platform/folder_listing.h"
#include "platform/system_failure.h"
#include "platform/windows/system_text.h"
#include "platform/windows/windows_api.h"

namespace keldor {

SubfolderListing ListSubfolders(std::string_view folder) {
  std::string pattern(folder);
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  SubfolderListing listing;
  std::unique_ptr<DirectoryListing> found = ListDirectory(pattern + "*");
  if (!found) {
    // Every folder lists "." at least, so nothing at all means it could not be read.
    listing.error = LastSystemError();
    return listing;
  }
  while (std::optional<DirectoryEntry> entry = found->Next()) {
    if (entry->is_directory && entry->has_shift_jis_form && entry->name != "." && entry->name != "..") {
      listing.names.push_back(entry->name);
    }
  }
  if (found->Failed()) listing.error = LastSystemError();
  return listing;
}

Result<std::string> FolderIdentity(std::string_view folder) {
  // Junctions and links resolve to their target, so a folder reached twice
  // resolves to one path.
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(std::filesystem::path(SystemPath(folder)), error);
  if (error) return Failure{error.message()};
  if (!std::filesystem::is_directory(resolved, error)) return Failure{"not a folder"};
  return NativeOf(resolved.wstring());
}

bool IsFolderLink(std::string_view folder) {
  std::wstring path = SystemPath(folder);
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A character without a Shift-JIS form is written as "<U+XXXX>".
std::string Cp932FormOf(std::string_view native) { return ShowCarriedCharacters(native); }

}  // namespace keldor
