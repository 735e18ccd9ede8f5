// Exclusive files on Windows: a handle that shares neither reading nor
// writing. The system lets go of it when the process ends, however it ends.
// Deleting is shared, so that the console's interrupt handler can delete
// the file while it is still open.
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

Result<ExclusiveFile> ExclusiveFile::Create(const std::string& path) {
  HANDLE handle = CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    Error failure = LastSystemFailure();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) failure.kind = ErrorKind::kHeldElsewhere;
    return failure;
  }
  return ExclusiveFile(reinterpret_cast<intptr_t>(handle), path);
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

void ExclusiveFile::Remove() {
  if (handle_ == kNoHandle) return;
  // Marked for deletion while held; it goes when the handle is closed.
  DeleteFileW(SystemPath(path_).c_str());
  (void)Close();  // closing is what deletes it; nothing to do when it fails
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
