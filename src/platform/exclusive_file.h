// Files that one run holds for itself while it writes the package: the
// temporary store and the package under its temporary name.
//
// Holding the temporary store exclusively is what keeps two conversions out
// of one output folder: a second run cannot get it while the first one
// lives. A file left behind by a run that died has no holder (the lock or
// the share mode goes with the process), so it is simply taken over.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace keldor {

class ExclusiveFile {
 public:
  struct OpenResult;

  // Creates the file, or takes over and empties one that nobody holds.
  static OpenResult Create(const std::string& path);

  ExclusiveFile(ExclusiveFile&& other) noexcept;
  ExclusiveFile& operator=(ExclusiveFile&& other) noexcept;
  ExclusiveFile(const ExclusiveFile&) = delete;
  ExclusiveFile& operator=(const ExclusiveFile&) = delete;
  // Closes the file and leaves it where it is.
  ~ExclusiveFile();

  const std::string& path() const { return path_; }
  uint64_t size() const { return size_; }

  // Appends; false when the bytes were not all stored (disk full, I/O error).
  [[nodiscard]] bool Append(std::span<const uint8_t> bytes);
  // Reads up to out.size() bytes at the offset; returns how many were read.
  [[nodiscard]] size_t ReadAt(uint64_t offset, std::span<uint8_t> out);
  // Puts everything written on the disk itself, past the system's caches.
  [[nodiscard]] bool FlushToDisk();
  // Closes; false when something written may not have been stored.
  [[nodiscard]] bool Close();
  // Deletes the file and lets go of it.
  void Remove();

 private:
  ExclusiveFile(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  intptr_t handle_;  // the system's handle; kNoHandle once closed
  std::string path_;
  uint64_t size_ = 0;
};

struct [[nodiscard]] ExclusiveFile::OpenResult {
  std::optional<ExclusiveFile> file;
  // True when the file could not be had because another live process holds it.
  bool held_elsewhere = false;
};

// Puts the file under the new name in one step, replacing whatever stood
// there, and makes the change of the folder itself durable. On failure both
// names are as they were.
[[nodiscard]] bool ReplaceFileDurably(const std::string& from, const std::string& to);

}  // namespace keldor
