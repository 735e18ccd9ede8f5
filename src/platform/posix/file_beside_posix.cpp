// Files beside their final name on POSIX: O_EXCL with O_NOFOLLOW makes the
// file new and refuses a link in its place; rename(2) replaces in one step.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_beside.h"
#include "platform/system_failure.h"

namespace keldor {

namespace {

constexpr int kMostAttempts = 100;

std::string TemporaryName(const std::string& final_path, int attempt) {
  return final_path + ".keldor-part" + (attempt == 0 ? std::string() : std::to_string(attempt + 1));
}

}  // namespace

Result<FileBeside> CreateFileBeside(const std::string& final_path) {
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    std::string path = TemporaryName(final_path, attempt);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Whatever holds the name (a file of a run killed outright, a link) is
    // someone's: the next name is tried instead.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return LastSystemFailure();
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
      Error failure = LastSystemFailure();
      close(fd);
      unlink(path.c_str());
      return failure;
    }
    return FileBeside{OutputFile(FileHandle(stream)), std::move(path)};
  }
  return Failure{"every temporary name beside it is taken (" + TemporaryName(final_path, 0) + " and " +
                 std::to_string(kMostAttempts - 1) + " more)"};
}

Result<Done> MoveIntoPlace(const std::string& from, const std::string& final_path) {
  if (rename(from.c_str(), final_path.c_str()) != 0) return LastSystemFailure();
  return Done{};
}

}  // namespace keldor
