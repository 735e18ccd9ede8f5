// Directory listings on POSIX. The order is the one an NTFS listing gives for
// such names (bytes compared with ASCII letters upper-cased, ties by the raw
// bytes), so a package comes out the same on every machine.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "base/ascii_case.h"
#include "base/cp932.h"
#include "base/shift_jis.h"
#include "base/wildcard.h"
#include "platform/directory_scan.h"
#include "platform/game_paths.h"

namespace keldor {

std::unique_ptr<DirectoryListing> ListDirectory(std::string_view pattern) {
  size_t cut = LastSeparator(pattern);
  std::string_view folder_part = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
  std::string_view name_pattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);

  auto folder = folder_part.empty() ? std::optional<std::string>("./") : ResolveExistingPath(folder_part);
  if (!folder) return nullptr;
  DIR* dir = opendir(folder->c_str());
  if (dir == nullptr) return nullptr;

  // The pattern is Shift-JIS, so names are matched in their Shift-JIS form
  // (a UTF-8 name on disk is converted; opening it finds the UTF-8 file
  // again): 〜 (U+301C) and ～ (U+FF5E) on disk both match 0x8160. A name
  // without that form is matched in UTF-8 and given as it is, flagged.
  const std::string utf8_pattern = Cp932ToUtf8(name_pattern);
  std::vector<DirectoryEntry> entries;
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
    if (listed ? !MatchesWildcard(name_pattern, *listed) : !MatchesWildcard(utf8_pattern, name)) continue;
    struct stat info;
    std::string full = *folder + (folder->back() == '/' ? "" : "/") + name;
    // A name that cannot be reached (a link to nothing or to itself, a link
    // through a folder that cannot be entered) is listed: opening it tells
    // the reader why it is left out, where skipping it here said nothing.
    if (stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    entries.push_back(DirectoryEntry{listed.value_or(name), false, listed.has_value()});
  }
  closedir(dir);
  if (entries.empty() && !failed) return nullptr;
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return ListingLess(a.name, b.name); });
  return std::make_unique<ListedEntries>(std::move(entries), failed);
}

}  // namespace keldor
