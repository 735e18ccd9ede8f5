// What stands at a path on POSIX: stat(2), and lstat(2) to tell a link
// whose target is gone from nothing at all.
#include <sys/stat.h>

#include "platform/path_kind.h"
#include "platform/system_failure.h"

namespace keldor {

Result<PathKind> PathKindOf(const std::string& native_path) {
  struct stat info;
  if (stat(native_path.c_str(), &info) != 0) {
    if (!LastSystemErrorIsNotFound()) return LastSystemFailure();
    struct stat link;
    return lstat(native_path.c_str(), &link) == 0 ? PathKind::kBrokenLink : PathKind::kNothing;
  }
  if (S_ISREG(info.st_mode)) return PathKind::kFile;
  if (S_ISDIR(info.st_mode)) return PathKind::kFolder;
  if (S_ISFIFO(info.st_mode)) return PathKind::kNamedPipe;
  if (S_ISSOCK(info.st_mode)) return PathKind::kSocket;
  return PathKind::kDevice;  // character and block devices, and what else a system may have
}

}  // namespace keldor
