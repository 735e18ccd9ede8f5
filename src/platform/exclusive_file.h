// Files that one run holds for itself while it writes the package: the lock
// of the output folder, the temporary store and the package under its
// temporary name.
//
// The folder's lock is what keeps two conversions out of one output folder:
// a second run cannot take it while the first one lives. A lock left behind
// by a run that died has no live owner, so it is simply taken over.
//
// The output folder may be shared with other users (a base such as /tmp), so
// nothing here ever opens for writing a file that it did not just make: a
// name in the way (a file a dead run left, or a link someone put there) is
// removed, never written through, and the new file is made under it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"

namespace keldor {

// The claim of one run on its output folder: a file in it (tmp.lock), which
// records its owner. It goes (and with it the claim) when the object does.
class FolderLock {
 public:
  // Takes the folder by its lock file's path; a failure of kind
  // kHeldElsewhere while another live run holds it.
  [[nodiscard]] static Result<FolderLock> Take(const std::string& path);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  const std::string& path() const { return path_; }
  // Lets go without deleting the file: something else now stands under its
  // name (a package named like it).
  void Abandon();

 private:
  FolderLock(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void Release();

  intptr_t handle_;
  std::string path_;
};

class ExclusiveFile {
 public:
  // Makes the file new: whatever stood under the name (a file a dead run
  // left, a link, a hard link) is removed first, never opened. The caller
  // holds the folder's lock, so no live run of ours can be using the name.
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
  // Deletes the file and lets go of it; the failure says why it stays.
  [[nodiscard]] Result<Done> Remove();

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
