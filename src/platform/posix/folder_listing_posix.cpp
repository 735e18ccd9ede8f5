// Sub-folder listings on POSIX, named and ordered as the file scan names and
// orders files.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/ascii_case.h"
#include "base/cp932.h"
#include "platform/files.h"
#include "platform/folder_listing.h"

namespace keldor {

namespace {}  // namespace

std::vector<std::string> ListSubfolders(std::string_view folder) {
  std::optional<std::string> native = ResolveExistingPath(folder);
  if (!native) return {};
  DIR* dir = opendir(native->c_str());
  if (dir == nullptr) return {};
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    std::string full = *native + (native->back() == '/' ? "" : "/") + name;
    if (stat(full.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    names.push_back(Cp932FormOf(name));
  }
  closedir(dir);
  std::sort(names.begin(), names.end(), ListingLess);
  return names;
}

std::string Cp932FormOf(std::string_view native) {
  bool ascii = std::all_of(native.begin(), native.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::string(native);
  return Utf8ToCp932(native).value_or(std::string(native));
}

}  // namespace keldor
