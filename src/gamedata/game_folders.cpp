#include "gamedata/game_folders.h"

namespace keldor {

namespace {

class DiskFolders final : public GameFolders {
 public:
  std::unique_ptr<DirectoryListing> List(std::string_view pattern) override { return ListDirectory(pattern); }
};

}  // namespace

GameFolders& DiskGameFolders() {
  static DiskFolders disk;  // no state: one for the whole process
  return disk;
}

}  // namespace keldor
