// Exclusive files on POSIX: an flock(2) lock on the open file. The lock
// belongs to the open file and ends with the process, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/exclusive_file.h"
#include "platform/system_failure.h"

namespace keldor {

namespace {

constexpr intptr_t kNoHandle = -1;

int Fd(intptr_t handle) { return static_cast<int>(handle); }

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

bool SameFile(int fd, const std::string& path) {
  struct stat open_file, named_file;
  return fstat(fd, &open_file) == 0 && stat(path.c_str(), &named_file) == 0 && open_file.st_dev == named_file.st_dev &&
         open_file.st_ino == named_file.st_ino;
}

}  // namespace

Result<ExclusiveFile> ExclusiveFile::Create(const std::string& path) {
  // The holder deletes the file before it lets go of it, so a lock won on
  // a file that is no longer under the name is worth nothing: try again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return LastSystemFailure();
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      Error failure = LastSystemFailure();
      if (errno == EWOULDBLOCK) failure.kind = ErrorKind::kHeldElsewhere;
      close(fd);
      return failure;
    }
    if (!SameFile(fd, path)) {
      close(fd);
      continue;
    }
    if (ftruncate(fd, 0) != 0) {
      Error failure = LastSystemFailure();
      close(fd);
      return failure;
    }
    return ExclusiveFile(fd, path);
  }
  return Failure{"the file changed under its name eight times while it was being taken"};
}

Result<Done> ExclusiveFile::Append(std::span<const uint8_t> bytes) {
  if (handle_ == kNoHandle) return Failure{"the file is closed"};
  while (!bytes.empty()) {
    size_t chunk = std::min<size_t>(bytes.size(), SSIZE_MAX);
    ssize_t written = pwrite(Fd(handle_), bytes.data(), chunk, static_cast<off_t>(size_));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return LastSystemFailure();
    if (written == 0) return Failure{std::strerror(ENOSPC)};
    size_ += static_cast<uint64_t>(written);
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return Done{};
}

Result<Done> ExclusiveFile::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  if (handle_ == kNoHandle) return Failure{"the file is closed"};
  size_t done = 0;
  while (done < out.size()) {
    ssize_t got = pread(Fd(handle_), out.data() + done, std::min<size_t>(out.size() - done, SSIZE_MAX),
                        static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LastSystemFailure();
    if (got == 0) return Failure{"the file ends before the bytes written to it"};
    done += static_cast<size_t>(got);
  }
  return Done{};
}

Result<Done> ExclusiveFile::FlushToDisk() {
  if (handle_ == kNoHandle) return Failure{"the file is closed"};
  if (fsync(Fd(handle_)) != 0) return LastSystemFailure();
  return Done{};
}

Result<Done> ExclusiveFile::Close() {
  if (handle_ == kNoHandle) return Done{};
  int fd = Fd(std::exchange(handle_, kNoHandle));
  if (close(fd) != 0) return LastSystemFailure();
  return Done{};
}

void ExclusiveFile::Remove() {
  // Deleted while still held, so no other run can take the file in between.
  if (handle_ != kNoHandle) unlink(path_.c_str());
  (void)Close();  // the file is gone already
}

Result<Replaced> ReplaceFileDurably(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return LastSystemFailure();
  // The new name is durable only once the folder's entry is on the disk.
  Replaced replaced;
  int folder = open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || fsync(folder) != 0) replaced.folder_not_synced = LastSystemFailure().reason;
  if (folder >= 0) close(folder);
  return replaced;
}

}  // namespace keldor
