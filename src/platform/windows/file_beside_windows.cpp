// Files beside their final name on Windows: CREATE_NEW makes the file new,
// FILE_FLAG_OPEN_REPARSE_POINT keeps a link in its place from being
// followed, and MoveFileExW replaces in one step. Deleting is shared, so
// that the console's interrupt handler can delete the file while it is open.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/file_beside.h"
#include "platform/system_failure.h"
#include "platform/windows/system_text.h"
#include "platform/windows/windows_api.h"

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
    HANDLE handle = CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      return LastSystemFailure();
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* stream = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (stream == nullptr) {
      if (fd < 0) {
        CloseHandle(handle);
      } else {
        _close(fd);
      }
      DeleteFileW(SystemPath(path).c_str());
      return Failure{"the new file cannot be opened as a stream"};
    }
    return FileBeside{OutputFile(FileHandle(stream)), std::move(path)};
  }
  return Failure{"every temporary name beside it is taken (" + TemporaryName(final_path, 0) + " and " +
                 std::to_string(kMostAttempts - 1) + " more)"};
}

Result<Done> MoveIntoPlace(const std::string& from, const std::string& final_path) {
  if (!MoveFileExW(SystemPath(from).c_str(), SystemPath(final_path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return LastSystemFailure();
  }
  return Done{};
}

}  // namespace keldor
