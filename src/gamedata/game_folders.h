// The game's folders as the readers see them: the files of a folder that a
// pattern takes, without regard to case, in the one listing order. The disk
// is the form a conversion uses; tests give a form of their own (for
// instance a listing that fails part-way, which no disk does on demand).
#pragma once

#include <memory>
#include <string_view>

#include "platform/directory_scan.h"

namespace keldor {

// The settings file of the engine, in the top folder of every installed game:
// what tells a game folder from any other.
inline constexpr char kGameExeIni[] = "GAMEEXE.INI";

class GameFolders {
 public:
  virtual ~GameFolders() = default;
  // The listing of the pattern's folder (a path as the settings write it),
  // filtered by its last component ("*" and "?"); none when nothing matches
  // or the folder cannot be read.
  virtual std::unique_ptr<DirectoryListing> List(std::string_view pattern) = 0;
};

// The folders on this machine's disks.
GameFolders& DiskGameFolders();

}  // namespace keldor
