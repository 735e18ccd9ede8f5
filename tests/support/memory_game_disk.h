// The game's disk in memory, for reader tests: files with their bytes and
// folders, by paths as the settings write them (CP932, "\" or "/"), looked
// up without regard to case and listed by the rules of the system's form.
// It also gives what no disk does on demand: a folder whose listing fails
// part-way, a folder that cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_disk.h"

namespace keldor::testing {

class MemoryGameDisk final : public GameDisk {
 public:
  // A file, with the folders above it; a second one by the same name
  // (without regard to case) takes its place.
  void AddFile(std::string_view path, std::span<const uint8_t> bytes = {});
  void AddFile(std::string_view path, std::string_view text);
  // A folder, with the folders above it.
  void AddFolder(std::string_view path);
  // The folder's listing ends after this many entries, failed.
  void FailAfter(std::string_view folder, size_t entries);
  // The folder is there but cannot be read, for this reason.
  void MakeUnreadable(std::string_view folder, std::string reason);

  std::unique_ptr<DirectoryListing> List(std::string_view pattern) override;
  Result<std::unique_ptr<GameFile>> Open(std::string_view path) override;
  bool Exists(std::string_view path) override;
  std::optional<std::string> FolderError(std::string_view folder) override;

 private:
  struct File {
    std::string name;  // as added
    std::shared_ptr<std::vector<uint8_t>> bytes;
  };
  struct Folder {
    std::map<std::string, std::string> folders;  // by key: the name as added
    std::map<std::string, File> files;           // by key
    size_t fail_after = static_cast<size_t>(-1);
    std::optional<std::string> error;
  };
  Folder& FolderAt(std::string_view folder);
  Folder* FindFolder(std::string_view folder);
  File* FindFile(std::string_view path);

  std::map<std::string, Folder> folders_;  // by upper-cased path, "\" separated, ending with "\"
};

}  // namespace keldor::testing
