// Directory listings on Windows: the system's own enumeration through the
// wide calls, which matches the pattern (without regard to case) and gives
// the order of the file system. Directories, "." and ".." among them, come
// back flagged; the scan above passes over them. Names come back in
// Shift-JIS; one without a Shift-JIS form is flagged.
#include "base/cp932.h"
#include "platform/directory_scan.h"
#include "platform/windows/system_text.h"
#include "platform/windows/windows_api.h"

namespace keldor {

namespace {

class FindListing final : public DirectoryListing {
 public:
  FindListing(HANDLE handle, const WIN32_FIND_DATAW& first) : handle_(handle), found_(first) {}
  ~FindListing() override { Close(); }
  FindListing(const FindListing&) = delete;
  FindListing& operator=(const FindListing&) = delete;

  std::optional<DirectoryEntry> Next() override {
    if (handle_ == INVALID_HANDLE_VALUE) return std::nullopt;
    if (!first_pending_ && !FindNextFileW(handle_, &found_)) {
      failed_ = GetLastError() != ERROR_NO_MORE_FILES;
      Close();
      return std::nullopt;
    }
    first_pending_ = false;
    std::string name = NativeOf(found_.cFileName);
    const bool has_form = !HasCarriedCharacters(name);
    return DirectoryEntry{std::move(name), (found_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, has_form};
  }
  bool Failed() const override { return failed_; }

 private:
  void Close() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

  HANDLE handle_;
  WIN32_FIND_DATAW found_;
  bool first_pending_ = true;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<DirectoryListing> ListDirectory(std::string_view pattern) {
  WIN32_FIND_DATAW found;
  HANDLE handle = FindFirstFileW(SystemPath(pattern).c_str(), &found);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<FindListing>(handle, found);
}

}  // namespace keldor
