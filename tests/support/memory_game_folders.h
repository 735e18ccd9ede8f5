// The game's folders in memory, for reader tests: names only (the readers
// open files on disk as ever), listed by the rules of the disk form, and a
// folder whose listing fails part-way, which no disk gives on demand.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/game_folders.h"

namespace keldor::testing {

class MemoryGameFolders final : public GameFolders {
 public:
  // A file, by its path ("\" or "/" separated).
  void AddFile(std::string_view path);
  // The folder's listing ends after this many entries, failed.
  void FailAfter(std::string_view folder, size_t entries);

  std::unique_ptr<DirectoryListing> List(std::string_view pattern) override;

 private:
  struct Folder {
    std::vector<std::string> files;
    size_t fail_after = static_cast<size_t>(-1);
  };
  Folder& FolderAt(std::string_view folder);

  std::map<std::string, Folder> folders_;  // by upper-cased path, "\" separated, ending with "\"
};

}  // namespace keldor::testing
