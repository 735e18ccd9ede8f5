// Directory listings on Windows: the system's own enumeration through the
// wide calls lists the whole folder, and the pattern and the order are our
// own (directory_scan.h), as on every form. The system's matching would take
// a short 8.3 name too ("*.PDT" finds X.PDTX by its X~1.PDT), and its order
// is the file system's: sorted on NTFS, as stored on FAT and network shares,
// as the host gives it under Wine. A folder the system does not find is
// looked for by the rule every form shares (platform/folder_names.h).
// Directories, "." and ".." among them, come back flagged; the scan above
// passes over them. Names come back in Shift-JIS; one without a Shift-JIS
// form is flagged.
#include <vector>

#include "base/cp932.h"
#include "base/name_case.h"
#include "base/shift_jis.h"
#include "base/wildcard.h"
#include "platform/directory_scan.h"
#include "platform/folder_names.h"
#include "platform/windows/paths_by_rule.h"
#include "platform/windows/system_text.h"
#include "platform/windows/windows_api.h"

namespace keldor {

namespace {

void AddIfMatching(const WIN32_FIND_DATAW& found, std::u16string_view name_pattern, std::vector<KeyedEntry>& entries) {
  const std::wstring_view wide = found.cFileName;
  const std::u16string units(wide.begin(), wide.end());
  if (!MatchesWildcardUnits(name_pattern, units)) return;
  std::string name = NativeOf(wide);
  const bool has_form = !HasCarriedCharacters(name);
  const bool is_directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entries.push_back({ListingKeyOf(name, units), DirectoryEntry{std::move(name), is_directory, has_form}});
}

}  // namespace

std::unique_ptr<DirectoryListing> ListDirectory(std::string_view pattern, FolderNameCache& names) {
  const size_t cut = LastSeparator(pattern);  // never the second byte of ソ or 表
  const std::string folder_part(cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1));
  const std::u16string name_pattern = NameUnits(cut == std::string_view::npos ? pattern : pattern.substr(cut + 1));
  WIN32_FIND_DATAW found;
  HANDLE handle = FindFirstFileW(SystemPath(folder_part + "*").c_str(), &found);
  if (handle == INVALID_HANDLE_VALUE && !folder_part.empty()) {
    // A folder the system does not find as written may be there by the rule
    // every form shares (a 〜 on disk for the pattern's 0x8160).
    const DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) {
      if (std::optional<std::wstring> folder = SystemPathByRule(folder_part, names)) {
        handle = FindFirstFileW((*folder + (folder->ends_with(L'\\') ? L"*" : L"\\*")).c_str(), &found);
      }
      if (handle == INVALID_HANDLE_VALUE) SetLastError(error);
    }
  }
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  std::vector<KeyedEntry> entries;
  bool failed = false;
  while (true) {
    AddIfMatching(found, name_pattern, entries);
    if (!FindNextFileW(handle, &found)) {
      failed = GetLastError() != ERROR_NO_MORE_FILES;
      break;
    }
  }
  const DWORD error = GetLastError();  // for LastSystemError, past FindClose
  FindClose(handle);
  if (entries.empty() && !failed) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  SetLastError(error);
  return SortedListing(std::move(entries), failed);
}

std::unique_ptr<DirectoryListing> ListDirectory(std::string_view pattern) {
  FolderNameCache once;
  return ListDirectory(pattern, once);
}

}  // namespace keldor
