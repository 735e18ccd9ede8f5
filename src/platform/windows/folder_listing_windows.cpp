// Sub-folder listings on Windows: the system's enumeration flags directories,
// and names come back in Shift-JIS like the file scan's. A folder whose name
// has no Shift-JIS form cannot be named in a settings file and is left out.
#include "base/cp932.h"
#include "platform/directory_scan.h"
#include "platform/folder_listing.h"

namespace keldor {

std::vector<std::string> ListSubfolders(std::string_view folder) {
  std::string pattern(folder);
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  std::vector<std::string> names;
  std::unique_ptr<DirectoryListing> listing = ListDirectory(pattern + "*");
  if (!listing) return names;
  while (std::optional<DirectoryEntry> entry = listing->Next()) {
    if (entry->is_directory && entry->has_shift_jis_form && entry->name != "." && entry->name != "..") {
      names.push_back(entry->name);
    }
  }
  return names;
}

// A character without a Shift-JIS form is written as "<U+XXXX>".
std::string Cp932FormOf(std::string_view native) { return ShowCarriedCharacters(native); }

}  // namespace keldor
