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

#include "base/result.h"

namespace keldor {

class ExclusiveFile {
 public:
  // Creates the file, or takes over and empties one that nobody holds; a
  // failure of kind kHeldElsewhere when another live process holds it.
  [[nodiscard]] static Result<ExclusiveFile> Create(const std::string& path);

  ExclusiveFile(ExclusiveFile&& other) noexcept;
  ExclusiveFile& operator=(ExclusiveFile&& other) noexcept;
  ExclusiveFile(const ExclusiveFile&) = delete;
  ExclusiveFile& operator=(const ExclusiveFile&) = delete;
  // Closes the file and leaves it where it is.
  ~ExclusiveFile();

  const std::string& path() const { return path_; }
  uint64_t size() const { return size_; }

  // Appends; fails when the bytes were not all stored (disk full, I/O error).
  [[nodiscard]] Result<Done> Append(std::span<const uint8_t> bytes);
  // Fills out from the offset; fails when the file gives fewer bytes.
  [[nodiscard]] Result<Done> ReadAt(uint64_t offset, std::span<uint8_t> out);
  // Puts everything written on the disk itself, past the system's caches.
  [[nodiscard]] Result<Done> FlushToDisk();
  // Closes; fails when something written may not have been stored.
  [[nodiscard]] Result<Done> Close();
  // Deletes the file and lets go of it.
  void Remove();

 private:
  ExclusiveFile(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  intptr_t handle_;  // the system's handle; kNoHandle once closed
  std::string path_;
  uint64_t size_ = 0;
};

// A replace that succeeded. The new name is in place either way; if the
// folder's entry could not be put on the disk, a crash soon after may still
// show the old name, and the system's reason says why.
struct Replaced {
  std::optional<std::string> folder_not_synced;
};

// Puts the file under the new name in one step, replacing whatever stood
// there, and makes the change of the folder itself durable. On failure both
// names are as they were.
[[nodiscard]] Result<Replaced> ReplaceFileDurably(const std::string& from, const std::string& to);

}  // namespace keldor
