// The disk as the readers of game data see it: the listing of a folder, the
// opening of a file (which gives its size), and whether a path or a folder
// is there to be read. Paths are as the settings write them (game_paths.h).
// A conversion reads the system's disk; a reader test hands the readers a
// disk in memory, where a folder that fails part-way or a file that cannot
// be read comes on demand and no temporary folder is needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/directory_scan.h"

namespace keldor {

// A file of the game, open for reading.
class GameFile {
 public:
  virtual ~GameFile() = default;
  // The size the file had when it was opened, read before any of its bytes.
  virtual uint64_t size() const = 0;
  // Reads up to out.size() bytes at the offset; returns how many were read.
  [[nodiscard]] virtual size_t ReadAt(uint64_t offset, std::span<uint8_t> out) = 0;
  // After a read that gave fewer bytes than asked: why.
  virtual const std::string& read_error() const = 0;
};

class GameDisk {
 public:
  virtual ~GameDisk() = default;
  // The listing of the pattern's folder, filtered by its last component
  // ("*" and "?"); none when nothing matches or the folder cannot be read.
  virtual std::unique_ptr<DirectoryListing> List(std::string_view pattern) = 0;
  // Opens an existing file; the failure is "not found" for a file that is
  // not there, else the system's words (a folder, a pipe, no permission).
  virtual Result<std::unique_ptr<GameFile>> Open(std::string_view path) = 0;
  // Whether a file or folder stands at the path.
  virtual bool Exists(std::string_view path) = 0;
  // Why the folder cannot be read; none when it can.
  virtual std::optional<std::string> FolderError(std::string_view folder) = 0;
};

// This machine's disks, through the system's calls (one for the process).
GameDisk& SystemGameDisk();

class FolderNameCache;
// This machine's disks for one run: a folder searched for a name that the
// disk spells otherwise (DATA for data\*) is listed once and its names kept
// while the disk lives (platform/folder_names.h), so such a path costs what
// an exact one does.
class RunGameDisk final : public GameDisk {
 public:
  RunGameDisk();
  ~RunGameDisk() override;
  RunGameDisk(const RunGameDisk&) = delete;
  RunGameDisk& operator=(const RunGameDisk&) = delete;

  std::unique_ptr<DirectoryListing> List(std::string_view pattern) override;
  Result<std::unique_ptr<GameFile>> Open(std::string_view path) override;
  bool Exists(std::string_view path) override;
  std::optional<std::string> FolderError(std::string_view folder) override;

  // How many folders the run has listed to find names in them.
  size_t folders_listed() const;

 private:
  std::unique_ptr<FolderNameCache> names_;
};

class InputFile;
// A file opened through the system's own calls, as the system disk gives it.
std::unique_ptr<GameFile> SystemGameFile(InputFile file);

}  // namespace keldor
