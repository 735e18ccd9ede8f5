// Directory listings on POSIX. The system gives no order of its own, so the
// names are sorted as NTFS lists them (directory_scan.h), and a package comes
// out the same on every machine.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "base/cp932.h"
#include "base/shift_jis.h"
#include "base/wildcard.h"
#include "platform/directory_scan.h"
#include "platform/folder_names.h"
#include "platform/game_paths.h"

namespace keldor {

std::unique_ptr<DirectoryListing> ListDirectory(std::string_view pattern, FolderNameCache& names) {
  size_t cut = LastSeparator(pattern);
  std::string_view folder_part = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
  std::string_view name_pattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);

  auto folder = folder_part.empty() ? std::optional<std::string>("./") : ResolveExistingPath(folder_part, names);
  if (!folder) return nullptr;
  DIR* dir = opendir(folder->c_str());
  if (dir == nullptr) return nullptr;

  // The pattern is Shift-JIS, so names are matched in their Shift-JIS form
  // (a UTF-8 name on disk is converted; opening it finds the UTF-8 file
  // again): 〜 (U+301C) and ～ (U+FF5E) on disk both match 0x8160. A name
  // without that form is matched by its own characters and given as it is,
  // flagged.
  const std::u16string pattern_units = NameUnits(name_pattern);
  std::vector<KeyedEntry> entries;
  bool failed = false;
  while (true) {
    // readdir gives none both at the end and on an error; only errno tells.
    errno = 0;
    dirent* entry = readdir(dir);
    if (entry == nullptr) {
      failed = errno != 0;
      break;
    }
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::optional<std::string> listed = ShiftJisFormOfName(name);
    // Matched in the form the settings can name, ordered by the characters
    // on disk as NTFS orders them (〜 and ～ apart).
    if (!MatchesWildcardUnits(pattern_units, listed ? NameUnits(*listed) : Utf8ToUtf16(name))) continue;
    struct stat info;
    std::string full = *folder + (folder->back() == '/' ? "" : "/") + name;
    // A name that cannot be reached (a link to nothing or to itself, a link
    // through a folder that cannot be entered) is listed: opening it tells
    // the reader why it is left out, where skipping it here said nothing.
    // A plain file, as the listing itself says, is no folder: only other
    // entries (links, or a system that does not say) are looked at.
    if (entry->d_type != DT_REG && stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    const std::u16string units = IsUtf8(name) ? Utf8ToUtf16(name) : NameUnits(name);
    entries.push_back({ListingKeyOf(name, units), DirectoryEntry{listed.value_or(name), false, listed.has_value()}});
  }
  closedir(dir);
  if (entries.empty() && !failed) return nullptr;
  return SortedListing(std::move(entries), failed);
}

std::unique_ptr<DirectoryListing> ListDirectory(std::string_view pattern) {
  FolderNameCache once;
  return ListDirectory(pattern, once);
}

}  // namespace keldor
