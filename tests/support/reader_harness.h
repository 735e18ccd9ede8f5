// What a reader test needs: a game folder to put files in (on the disk, in
// a temporary folder, or in memory), a console that keeps its text, and an
// open package that can be finished and read back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/reader_context.h"
#include "package/package_builder.h"
#include "support/console_events.h"
#include "support/fake_platform.h"
#include "support/memory_game_disk.h"
#include "support/package_reader_for_tests.h"
#include "support/temp_folder.h"

namespace keldor::testing {

// Where the game's files are: in memory, wherever the disk is not what a
// test looks at; on the disk, where it is (its sizes, links, rights, names).
enum class GameOn { kMemory, kDisk };

class ReaderHarness {
  // First in, last out: the folder must outlive the package open in it.
  TempFolder temp_;

 public:
  explicit ReaderHarness(GameOn where = GameOn::kDisk);

  // The game folder, ending with "/": item paths are this plus a settings text.
  const std::string& game() const { return game_; }
  // Writes a file into the game folder (native relative path, "/" separated;
  // in memory, the name as the game has it).
  void WriteGameFile(const std::string& relative, std::span<const uint8_t> bytes);
  void WriteGameFile(const std::string& relative, std::string_view text);
  void MakeGameFolder(const std::string& relative);

  // Finishes the package and reads it back; fails the test when it cannot.
  PackageForTests Finish();

  MemoryGameDisk memory;  // the game when it is in memory
  StringConsole console;
  ConsoleEvents problems{console};  // every event; the console shows the lines said at once
  PackageBuilder package{problems};
  ReaderContext context{package, problems};

 private:
  std::string game_;
};

}  // namespace keldor::testing
