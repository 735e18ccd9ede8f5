// Exclusive files on POSIX. The folder's lock is a file made with O_EXCL that
// names its owner ("PID HOST FORM"); a native run also holds an flock(2) lock
// on it, which ends with the process however it ends. The WebAssembly
// runtime's flock always succeeds, so there a lock is held while its owner's
// process lives, and a native run asks the same of a lock that a run in node
// made.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <optional>
#include <sstream>
#include <string_view>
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

constexpr int kAttempts = 8;

// Whether the open file still stands under the name itself (not behind a link).
bool SameFile(int fd, const std::string& path) {
  struct stat open_file, named_file;
  return fstat(fd, &open_file) == 0 && lstat(path.c_str(), &named_file) == 0 && open_file.st_dev == named_file.st_dev &&
         open_file.st_ino == named_file.st_ino;
}

// Removes whatever stands under the name without opening it: a link goes,
// not what it points to. Done when nothing stands there.
Result<Done> ClearName(const std::string& path) {
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return Done{};
  return LastSystemFailure();
}

#ifdef __EMSCRIPTEN__
// Node's own process and host; the page is no process that others could see.
EM_JS(int, NodeProcessId, (), { return (typeof process == 'object' && process.pid) ? process.pid : 0; });
EM_JS(int, NodeProcessLives, (int pid), {
  try {
    process.kill(pid, 0);
    return 1;
  } catch (e) {
    return e.code == 'EPERM' ? 1 : 0;
  }
});
EM_JS(void, NodeHostName, (char* out, int capacity), {
  var name = '';
  try {
    name = require('os').hostname();
  } catch (e) {
  }
  stringToUTF8(name, out, capacity);
});

long OwnProcessId() { return NodeProcessId(); }
bool ProcessLives(long pid) { return NodeProcessId() != 0 && NodeProcessLives(static_cast<int>(pid)) != 0; }
std::string OwnHostName() {
  char name[256] = {};
  NodeHostName(name, sizeof name);
  return name;
}
std::string_view OwnForm() { return NodeProcessId() != 0 ? "node" : "page"; }
#else
long OwnProcessId() { return static_cast<long>(getpid()); }
bool ProcessLives(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }
std::string OwnHostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}
std::string_view OwnForm() { return "native"; }
#endif

// What a lock file says of its owner.
struct LockOwner {
  long pid = 0;
  std::string host;
  std::string form;
};

// The host as a record holds it: one word.
std::string RecordedHostName() {
  std::string host = OwnHostName();
  if (host.empty() || host.find_first_of(" \t\n") != std::string::npos) host = "-";
  return host;
}

std::string OwnerRecord() {
  return std::to_string(OwnProcessId()) + " " + RecordedHostName() + " " + std::string(OwnForm()) + "\n";
}

std::optional<LockOwner> ReadOwner(int fd) {
  char text[512];
  ssize_t got = pread(fd, text, sizeof text - 1, 0);
  if (got <= 0) return std::nullopt;
  std::istringstream fields(std::string(text, static_cast<size_t>(got)));
  LockOwner owner;
  if (!(fields >> owner.pid >> owner.host >> owner.form) || owner.pid < 0) return std::nullopt;
  return owner;
}

// A lock just made holds no record yet for a moment: one that young counts
// as held, one older without a record as left by a run that died.
constexpr time_t kRecordGrace = 10;

// Whether the run that made the lock file still lives.
bool OwnerLives(int fd) {
#ifndef __EMSCRIPTEN__
  // A native owner holds the file's flock until it ends.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
#endif
  const std::optional<LockOwner> owner = ReadOwner(fd);
  if (!owner) {
    struct stat info {};
    return fstat(fd, &info) == 0 && std::time(nullptr) - info.st_mtime < kRecordGrace;
  }
  // The page is one writer in its own file system; a native owner whose
  // flock is free has ended.
  if (owner->form == "page") return false;
#ifndef __EMSCRIPTEN__
  if (owner->form == "native") return false;
#endif
  // Another host's process cannot be asked: its lock stands.
  if (owner->host != RecordedHostName()) return true;
  return ProcessLives(owner->pid);
}

// Looks at the lock file that stands under the name: held elsewhere, or
// removed when its run has ended (and anything but a plain file of ours is
// removed as a name in the way).
Result<Done> JudgeStandingLock(const std::string& path) {
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0) return errno == ENOENT ? Result<Done>(Done{}) : LastSystemFailure();
  if (!S_ISREG(named.st_mode) || named.st_nlink != 1) return ClearName(path);
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ELOOP ? Result<Done>(Done{}) : LastSystemFailure();
  Result<Done> judged = Done{};
  if (!SameFile(fd, path)) {
    // Changed since the look: look again.
  } else if (OwnerLives(fd)) {
    judged = Failure{"another run holds it", ErrorKind::kHeldElsewhere};
  } else {
    // Removed while still held, so that no other run takes it in between.
    judged = ClearName(path);
  }
  close(fd);
  return judged;
}

}  // namespace

Result<FolderLock> FolderLock::Take(const std::string& path) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno != EEXIST) return LastSystemFailure();
      if (Result<Done> judged = JudgeStandingLock(path); !judged) return judged.why();
      continue;
    }
    const std::string record = OwnerRecord();
#ifndef __EMSCRIPTEN__
    // Another run judging the new file may hold it for a moment.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
#endif
    const bool recorded = pwrite(fd, record.data(), record.size(), 0) == static_cast<ssize_t>(record.size());
    if (!recorded) {
      Error failure = LastSystemFailure();
      if (SameFile(fd, path)) unlink(path.c_str());
      close(fd);
      return failure;
    }
    // A run that took it for a dead run's may have removed it meanwhile.
    if (!SameFile(fd, path)) {
      close(fd);
      continue;
    }
    return FolderLock(fd, path);
  }
  return Failure{"it changed under its name each time it was taken"};
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), path_(std::move(other.path_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
  }
  return *this;
}

FolderLock::~FolderLock() { Release(); }

void FolderLock::Release() {
  if (handle_ == kNoHandle) return;
  const int fd = Fd(std::exchange(handle_, kNoHandle));
  // Deleted while still held, so no other run can take it in between.
  if (SameFile(fd, path_)) unlink(path_.c_str());
  close(fd);
}

void FolderLock::Abandon() {
  if (handle_ != kNoHandle) close(Fd(std::exchange(handle_, kNoHandle)));
}

namespace {}  // namespace

Result<ExclusiveFile> ExclusiveFile::Create(const std::string& path) {
  // Something may be put under the name between the removal and the make
  // (by someone else in a shared folder): then it is removed again.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (Result<Done> cleared = ClearName(path); !cleared) return cleared.why();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return ExclusiveFile(fd, path);
    if (errno != EEXIST) return LastSystemFailure();
  }
  return Failure{"something else was put under its name each time it was made"};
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

Result<Done> ExclusiveFile::Remove() {
  if (handle_ == kNoHandle) return Done{};
  Result<Done> removed = Done{};
  if (unlink(path_.c_str()) != 0) removed = LastSystemFailure();
  (void)Close();  // what was written is not wanted
  return removed;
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
