#include <cerrno>
#include <cstring>

#include "platform/file_handles.h"

namespace keldor {

namespace {

int SeekTo(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<long long>(offset), SEEK_SET);
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

uint64_t LengthOf(std::FILE* file) {
#ifdef _WIN32
  if (_fseeki64(file, 0, SEEK_END) != 0) return 0;
  long long end = _ftelli64(file);
#else
  if (fseeko(file, 0, SEEK_END) != 0) return 0;
  off_t end = ftello(file);
#endif
  return end > 0 ? static_cast<uint64_t>(end) : 0;
}

}  // namespace

InputFile::InputFile(FileHandle handle) : handle_(std::move(handle)), size_(LengthOf(handle_.get())) {}

size_t InputFile::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  if (out.empty()) return 0;
  read_error_ = "the file ends before the bytes asked for";
  if (offset >= size_) return 0;
  errno = 0;
  if (SeekTo(handle_.get(), offset) != 0) {
    read_error_ = std::strerror(errno);
    return 0;
  }
  const size_t read = std::fread(out.data(), 1, out.size(), handle_.get());
  if (read == out.size()) {
    read_error_.clear();
  } else if (std::ferror(handle_.get())) {
    read_error_ = errno != 0 ? std::strerror(errno) : "the system could not read it";
    std::clearerr(handle_.get());
  } else {
    read_error_ = "the file is shorter than when it was opened";
    std::clearerr(handle_.get());
  }
  return read;
}

bool OutputFile::Write(std::span<const uint8_t> bytes) {
  if (!handle_) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), handle_.get()) != bytes.size()) {
    failed_ = true;
  }
  return !failed_;
}

bool OutputFile::Close() {
  if (!handle_) return !failed_;
  if (std::fflush(handle_.get()) != 0) failed_ = true;
  if (std::fclose(handle_.release()) != 0) failed_ = true;
  return !failed_;
}

#ifdef _WIN32
// The Windows form opens through the wide call (files_windows.cpp).
std::FILE* OpenNativeStream(const std::string& native_path, const wchar_t* mode);
#endif

namespace {

std::FILE* OpenStream(const std::string& path, bool for_writing) {
#ifdef _WIN32
  return OpenNativeStream(path, for_writing ? L"wb" : L"rb");
#else
  return std::fopen(path.c_str(), for_writing ? "wb" : "rb");
#endif
}

}  // namespace

#ifdef _WIN32
std::optional<InputFile> OpenNativeInputFile(const std::string& native_path) {
  std::FILE* file = OpenStream(native_path, false);
  if (file == nullptr) return std::nullopt;
  return InputFile(FileHandle(file));
}
#endif  // the POSIX form checks the file's kind first (files_posix.cpp)

std::optional<OutputFile> OpenOutputFile(const std::string& path) {
  std::FILE* file = OpenStream(path, true);
  if (file == nullptr) return std::nullopt;
  return OutputFile(FileHandle(file));
}

}  // namespace keldor
