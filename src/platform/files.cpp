/*
 * Reads and writes files through C streams and turns a shortfall into a reason the caller can
 * report. An opened stream passes at once to a FileHandle, which closes it. Reads go through
 * InputFile::ReadAt, which remembers the stream's place to save seeks; writes go through
 * OutputFile, which keeps its first failure and gives it again from each later Write and from
 * Close.
 */
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/file_handles.h"
#include "platform/system_failure.h"

namespace keldor {

namespace {

int SeekTo(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<long long>(offset), SEEK_SET);
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

// Leaves the stream at its end, so the constructor that calls it leaves position_ empty and the
// first read seeks, even to 0. A length that cannot be had counts as 0, and ReadAt then gives
// nothing.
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
  // fread need not set errno, so a stale value could pass for the reason.
  errno = 0;
  // An empty position_ differs from any offset and forces a seek. After a full read of 100 bytes
  // at 0 it holds 100, so a read at 100 needs none.
  if (position_ != offset && SeekTo(handle_.get(), offset) != 0) {
    position_.reset();
    read_error_ = std::strerror(errno);
    return 0;
  }
  const size_t read = std::fread(out.data(), 1, out.size(), handle_.get());
  position_.reset();
  if (read == out.size()) {
    position_ = offset + read;
    read_error_.clear();
  } else if (std::ferror(handle_.get())) {
    read_error_ = errno != 0 ? std::strerror(errno) : "the system could not read it";
    // The error mark outlasts a seek; left set, it would make a later plain end of file look like
    // an error.
    std::clearerr(handle_.get());
  } else {
    read_error_ = "the file is shorter than when it was opened";
    std::clearerr(handle_.get());
  }
  return read;
}

Result<Done> OutputFile::Write(std::span<const uint8_t> bytes) {
  if (!handle_) return Failure{"the file is closed"};
  if (failure_) return *failure_;
  errno = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), handle_.get()) != bytes.size()) {
    failure_ = errno != 0 ? LastSystemFailure() : Failure{"the system could not write it"};
    return *failure_;
  }
  return Done{};
}

Result<Done> OutputFile::Close() {
  if (!handle_) return failure_ ? Result<Done>(*failure_) : Result<Done>(Done{});
  errno = 0;
  if (std::fflush(handle_.get()) != 0 && !failure_) failure_ = LastSystemFailure();
  // release() empties handle_ first, so the stream is not closed twice and a second Close only
  // repeats the stored outcome.
  if (std::fclose(handle_.release()) != 0 && !failure_) failure_ = LastSystemFailure();
  if (failure_) return *failure_;
  return Done{};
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
Result<InputFile> OpenNativeInputFile(const std::string& native_path) {
  std::FILE* file = OpenStream(native_path, false);
  if (file == nullptr) return LastSystemFailure();
  return InputFile(FileHandle(file));
}
#endif  // the POSIX form checks the file's kind first (files_posix.cpp)

Result<std::string> ReadWholeNativeFile(const std::string& native_path) {
  Result<InputFile> file = OpenNativeInputFile(native_path);
  if (!file) return file.kind() == ErrorKind::kNotFound ? Failure{"not found", ErrorKind::kNotFound} : file.why();
  return ReadWholeText(*file);
}

Result<std::string> ReadWholeText(InputFile& file) try {
  // A folder opened as a file gives no size a text file has.
  if (file.size() > std::string().max_size()) return Failure{"it is no file of text"};
  std::string text(static_cast<size_t>(file.size()), '\0');
  const size_t read = file.ReadAt(0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
  // An empty file passes: ReadAt gives 0 for an empty span, which equals the size.
  if (read != text.size()) return Failure{file.read_error()};
  return text;
} catch (const std::bad_alloc&) {
  return Failure{"its " + std::to_string(file.size()) + " bytes do not fit in memory"};
}

Result<OutputFile> OpenOutputFile(const std::string& path) {
  std::FILE* file = OpenStream(path, true);
  if (file == nullptr) return LastSystemFailure();
  return OutputFile(FileHandle(file));
}

}  // namespace keldor
