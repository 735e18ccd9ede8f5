// Files and folders as the converter needs them.
//
// Paths are byte strings as the settings write them: Windows separators ("\"),
// any letter case, Shift-JIS names. Opening a file for reading resolves such a
// path against the file system of the machine (on POSIX: "\" and "/" both
// separate, and each component is matched without regard to ASCII case).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keldor {

// The separator this platform writes between folders.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

class InputFile {
 public:
  explicit InputFile(FileHandle handle);
  uint64_t size() const { return size_; }
  // Reads up to out.size() bytes at the offset; returns how many were read.
  [[nodiscard]] size_t ReadAt(uint64_t offset, std::span<uint8_t> out);
  // After a read that gave fewer bytes than asked: the system's words for
  // why, or that the file ended before the size it had when it was opened.
  const std::string& read_error() const { return read_error_; }

 private:
  FileHandle handle_;
  uint64_t size_ = 0;
  std::string read_error_;
};

class OutputFile {
 public:
  explicit OutputFile(FileHandle handle) : handle_(std::move(handle)) {}
  // False when the write fell short (disk full, I/O error).
  [[nodiscard]] bool Write(std::span<const uint8_t> bytes);
  // Flushes and closes; false when anything written was not stored.
  [[nodiscard]] bool Close();

 private:
  FileHandle handle_;
  bool failed_ = false;
};

// Opens an existing file, resolving the path as described above.
[[nodiscard]] std::optional<InputFile> OpenInputFile(std::string_view path);

// Opens a file by its native path, taken as it is.
[[nodiscard]] std::optional<InputFile> OpenNativeInputFile(const std::string& native_path);

// The native path of an existing file or folder, resolved as above; none when
// it does not exist.
std::optional<std::string> ResolveExistingPath(std::string_view path);

// Creates or truncates a file for writing (the path is taken as it is).
[[nodiscard]] std::optional<OutputFile> OpenOutputFile(const std::string& path);

// What the choices deliver: the absolute path of an existing file; the
// absolute path of an existing folder followed by one separator.
std::optional<std::string> AbsoluteFilePath(const std::string& typed);
std::optional<std::string> AbsoluteFolderPath(const std::string& typed);

[[nodiscard]] bool CreateFolder(const std::string& path);
// Creates the folder and any missing folders above it.
[[nodiscard]] bool CreateFolders(const std::string& path);
bool RemoveFile(const std::string& path);
// Removes the folder only when it is empty.
bool RemoveEmptyFolder(const std::string& path);
// Whether anything (a file, a folder, a link) stands under the native path.
bool PathTaken(const std::string& native_path);
// The bytes that may still be written to the disk that holds the folder;
// none when the system cannot tell.
std::optional<uint64_t> FreeDiskSpace(const std::string& folder);

// The folder of the running program, with a trailing separator.
std::string ProgramFolder();

// Where the interactive run makes its output folder, with a trailing
// separator: beside the program on Windows, where a user expects it; the
// current folder elsewhere, as an installed program's folder is not writable
// there and a POSIX user expects output where they stand.
std::string InteractiveOutputBase();

// The system's words for why the last file or folder call failed.
std::string LastSystemError();
// Whether that call failed because the file or folder is not there.
bool LastSystemErrorIsNotFound();

// The form in which a name from the settings is created on disk: on POSIX
// with a UTF-8 locale its UTF-8 form, elsewhere the bytes unchanged.
std::string NativeName(std::string_view cp932_name);

}  // namespace keldor
