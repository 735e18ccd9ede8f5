// What a reader test needs: a temporary game folder to put files in, a
// console that keeps its text, and an open package that can be finished and
// read back.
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
#include "support/package_reader_for_tests.h"
#include "support/temp_folder.h"

namespace keldor::testing {

class ReaderHarness {
  // First in, last out: the folder must outlive the package open in it.
  TempFolder temp_;

 public:
  ReaderHarness();

  // The game folder, ending with "/": item paths are this plus a settings text.
  const std::string& game() const { return game_; }
  // Writes a file into the game folder (native relative path, "/" separated).
  void WriteGameFile(const std::string& relative, std::span<const uint8_t> bytes) const;
  void WriteGameFile(const std::string& relative, std::string_view text) const;
  void MakeGameFolder(const std::string& relative) const;

  // Finishes the package and reads it back; fails the test when it cannot.
  PackageForTests Finish();

  StringConsole console;
  ConsoleEvents problems{console};  // every event; the console shows the lines said at once
  PackageBuilder package{problems};
  ReaderContext context{package, problems};

 private:
  std::string game_;
};

}  // namespace keldor::testing
