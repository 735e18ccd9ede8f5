// Open files: reading at any offset, writing with every failure kept, each
// closed when its owner goes. Paths here are native, taken as they are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"

namespace keldor {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

class InputFile {
 public:
  explicit InputFile(FileHandle handle);
  // For a file whose size the opener has already asked the system for.
  // The file is at its start, as an open leaves it.
  InputFile(FileHandle handle, uint64_t size) : handle_(std::move(handle)), size_(size), position_(0) {}
  uint64_t size() const { return size_; }
  // Reads up to out.size() bytes at the offset; returns how many were read.
  [[nodiscard]] size_t ReadAt(uint64_t offset, std::span<uint8_t> out);
  // After a read that gave fewer bytes than asked: the system's words for
  // why, or that the file ended before the size it had when it was opened.
  const std::string& read_error() const { return read_error_; }

 private:
  FileHandle handle_;
  uint64_t size_ = 0;
  // Where the next read starts, when that is known: a read that follows on
  // from the last one (or the first at 0) asks the system for no seek.
  std::optional<uint64_t> position_;
  std::string read_error_;
};

class OutputFile {
 public:
  explicit OutputFile(FileHandle handle) : handle_(std::move(handle)) {}
  // Fails when the write fell short (disk full, I/O error), with the
  // system's reason; every later write fails the same way.
  [[nodiscard]] Result<Done> Write(std::span<const uint8_t> bytes);
  // Flushes and closes; fails when anything written was not stored.
  [[nodiscard]] Result<Done> Close();

 private:
  FileHandle handle_;
  std::optional<Error> failure_;  // the first write that fell short
};

// Opens a file by its native path, taken as it is; the failure has the
// system's reason, of kind kNotFound when nothing is there.
[[nodiscard]] Result<InputFile> OpenNativeInputFile(const std::string& native_path);

// The whole file's bytes as text, or why they cannot be had: the system's
// words when it cannot be opened or read, and a short read is a failure
// (text cut short would read as a different file).
[[nodiscard]] Result<std::string> ReadWholeNativeFile(const std::string& native_path);
// The same for a file that is open already.
[[nodiscard]] Result<std::string> ReadWholeText(InputFile& file);

// Creates or truncates a file for writing (the path is taken as it is).
[[nodiscard]] Result<OutputFile> OpenOutputFile(const std::string& path);

}  // namespace keldor
