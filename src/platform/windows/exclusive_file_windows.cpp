// Exclusive files on Windows. The folder's lock is a handle on tmp.lock that
// shares nothing and deletes the file when it closes: the system lets go of
// it (and the file goes) when the process ends, however it ends. The
// temporary files are made with CREATE_NEW after whatever stood under their
// name is deleted (a link itself, never its target); their deleting is
// shared, so that the console's interrupt handler can delete them while
// they are still open.
#include <algorithm>
#include <utility>

#include "platform/exclusive_file.h"
#include "platform/system_failure.h"
#include "platform/windows/system_text.h"
#include "platform/windows/windows_api.h"

namespace keldor {

namespace {

constexpr intptr_t kNoHandle = -1;

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset & 0xFFFF'FFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

constexpr DWORD kMaxChunk = 1u << 30;

}  // namespace

Result<FolderLock> FolderLock::Take(const std::string& path) {
  // A link in the way is opened as itself (and so deleted), not followed.
  HANDLE handle =
      CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    Error failure = LastSystemFailure();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) failure.kind = ErrorKind::kHeldElsewhere;
    return failure;
  }
  return FolderLock(reinterpret_cast<intptr_t>(handle), path);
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
  // Closing is what deletes it.
  if (handle_ != kNoHandle) CloseHandle(Handle(std::exchange(handle_, kNoHandle)));
}

void FolderLock::Abandon() {
  if (handle_ == kNoHandle) return;
  // What now stands under the name stays: the delete on close is taken back.
  FILE_DISPOSITION_INFO keep{};
  keep.DeleteFile = FALSE;
  SetFileInformationByHandle(Handle(handle_), FileDispositionInfo, &keep, sizeof keep);
  CloseHandle(Handle(std::exchange(handle_, kNoHandle)));
}

Result<ExclusiveFile> ExclusiveFile::Create(const std::string& path) {
  const std::wstring system_path = SystemPath(path);
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (DeleteFileW(system_path.c_str()) == 0 && GetLastError() != ERROR_FILE_NOT_FOUND) return LastSystemFailure();
    HANDLE handle = CreateFileW(system_path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return ExclusiveFile(reinterpret_cast<intptr_t>(handle), path);
    if (GetLastError() != ERROR_FILE_EXISTS) return LastSystemFailure();
  }
  return Failure{"something else was put under its name each time it was made"};
}

Result<Done> ExclusiveFile::Append(std::span<const uint8_t> bytes) {
  if (handle_ == kNoHandle) return Failure{"the file is closed"};
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), kMaxChunk));
    OVERLAPPED position = At(size_);
    DWORD written = 0;
    if (!WriteFile(Handle(handle_), bytes.data(), chunk, &written, &position)) return LastSystemFailure();
    if (written == 0) return Failure{"the disk is full"};
    size_ += written;
    bytes = bytes.subspan(written);
  }
  return Done{};
}

Result<Done> ExclusiveFile::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  if (handle_ == kNoHandle) return Failure{"the file is closed"};
  size_t done = 0;
  while (done < out.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(out.size() - done, kMaxChunk));
    OVERLAPPED position = At(offset + done);
    DWORD got = 0;
    if (!ReadFile(Handle(handle_), out.data() + done, chunk, &got, &position)) return LastSystemFailure();
    if (got == 0) return Failure{"the file ends before the bytes written to it"};
    done += got;
  }
  return Done{};
}

Result<Done> ExclusiveFile::FlushToDisk() {
  if (handle_ == kNoHandle) return Failure{"the file is closed"};
  if (FlushFileBuffers(Handle(handle_)) == 0) return LastSystemFailure();
  return Done{};
}

Result<Done> ExclusiveFile::Close() {
  if (handle_ == kNoHandle) return Done{};
  if (CloseHandle(Handle(std::exchange(handle_, kNoHandle))) == 0) return LastSystemFailure();
  return Done{};
}

Result<Done> ExclusiveFile::Remove() {
  if (handle_ == kNoHandle) return Done{};
  // Marked for deletion while held; it goes when the handle is closed.
  Result<Done> removed = Done{};
  if (DeleteFileW(SystemPath(path_).c_str()) == 0) removed = LastSystemFailure();
  (void)Close();  // what was written is not wanted
  return removed;
}

Result<Replaced> ReplaceFileDurably(const std::string& from, const std::string& to) {
  // MOVEFILE_WRITE_THROUGH returns only once the move is on the disk: the
  // folder needs no step of its own.
  if (MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    return LastSystemFailure();
  }
  return Replaced{};
}

}  // namespace keldor
