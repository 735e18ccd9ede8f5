// Sub-folder listings on POSIX, named and ordered as the file scan names and
// orders files.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/cp932.h"
#include "base/name_case.h"
#include "platform/folder_listing.h"
#include "platform/game_paths.h"
#include "platform/system_failure.h"

namespace keldor {

SubfolderListing ListSubfolders(std::string_view folder) {
  SubfolderListing listing;
  std::optional<std::string> native = ResolveExistingPath(folder);
  if (!native) {
    listing.error = std::strerror(ENOENT);
    return listing;
  }
  DIR* dir = opendir(native->c_str());
  if (dir == nullptr) {
    listing.error = std::strerror(errno);
    return listing;
  }
  while (true) {
    // readdir returns null both at the end and on a failure, and only errno tells them apart, so
    // it is cleared before each call. After a failure the names read so far stay in the listing
    // beside the error.
    errno = 0;
    dirent* entry = readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) listing.error = std::strerror(errno);
      break;
    }
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    std::string full = *native + (native->back() == '/' ? "" : "/") + name;
    // stat follows links, so a link to a folder is listed as a folder, while one whose target is
    // gone lands in unreadable and the scan goes on.
    if (stat(full.c_str(), &info) != 0) {
      listing.unreadable.push_back({Cp932FormOf(name), std::strerror(errno)});
      continue;
    }
    if (S_ISDIR(info.st_mode)) listing.names.push_back(Cp932FormOf(name));
  }
  closedir(dir);
  // readdir promises no order, so both lists are sorted by the same rule.
  std::sort(listing.names.begin(), listing.names.end(), ListingLess);
  std::sort(listing.unreadable.begin(), listing.unreadable.end(),
            [](const UnreadableEntry& a, const UnreadableEntry& b) { return ListingLess(a.name, b.name); });
  return listing;
}

// Device and inode number joined as text, such as "2049:131": two paths that reach one folder,
// through a link or another spelling, give equal strings.
Result<std::string> FolderIdentity(std::string_view folder) {
  std::optional<std::string> native = ResolveExistingPath(folder);
  if (!native) return LastSystemFailure();
  struct stat info;
  if (stat(native->c_str(), &info) != 0) return LastSystemFailure();
  if (!S_ISDIR(info.st_mode)) return Failure{std::strerror(ENOTDIR)};
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

bool IsFolderLink(std::string_view folder) {
  std::optional<std::string> native = ResolveExistingPath(folder);
  if (!native) return false;
  // With its trailing separator the path would name the link's target.
  while (native->size() > 1 && native->back() == '/') native->pop_back();
  struct stat info;
  return lstat(native->c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Pure ASCII skips the conversion. A name that Utf8ToCp932 refuses, being malformed UTF-8 or
// without a CP932 form, comes back with its bytes unchanged.
std::string Cp932FormOf(std::string_view native) {
  bool ascii = std::all_of(native.begin(), native.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::string(native);
  return Utf8ToCp932(native).value_or(std::string(native));
}

}  // namespace keldor
