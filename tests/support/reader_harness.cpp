/*
 * Sets up a game folder and an open package for one test, and later reads the finished package
 * back. The game's files go to memory or to the temporary folder, while the package is written to
 * the real disk in both cases. Finish comes last, after the reader under test has added its
 * entries.
 */
#include "support/reader_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace keldor::testing {

ReaderHarness::ReaderHarness(GameOn where) : game_(temp_.path() + "game/") {
  if (where == GameOn::kMemory) {
    // A path that no disk has: a reader that went past the context's disk
    // would not find the file.
    game_ = "/in-memory/game/";
    memory.AddFolder(game_);
    // This pointer also tells WriteGameFile and MakeGameFolder where to write, so a test that
    // changes it redirects them too.
    context.disk = &memory;
  } else {
    std::filesystem::create_directories(game_);
  }
  std::filesystem::create_directories(temp_.path() + "out");
  if (!package.Open(temp_.path() + "out/")) throw std::runtime_error("cannot open the package");
}

void ReaderHarness::WriteGameFile(const std::string& relative, std::span<const uint8_t> bytes) {
  if (context.disk == &memory) return memory.AddFile(game_ + relative, bytes);
  WriteFileForTests(game_ + relative, bytes);
}

void ReaderHarness::WriteGameFile(const std::string& relative, std::string_view text) {
  WriteGameFile(relative, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void ReaderHarness::MakeGameFolder(const std::string& relative) {
  if (context.disk == &memory) return memory.AddFolder(game_ + relative);
  std::filesystem::create_directories(game_ + relative);
}

PackageForTests ReaderHarness::Finish() {
  const std::string path = temp_.path() + "out/TEST.PAK";
  PackageHeader header = PackageHeader::WithMagic();
  // EXPECT notes a failure without stopping, so the function goes on and may return an empty
  // package.
  EXPECT_TRUE(package.Finish(path, header));
  std::optional<PackageForTests> read = ReadPackageForTests(path);
  EXPECT_TRUE(read.has_value()) << "the package does not read back";
  return read.value_or(PackageForTests{});
}

}  // namespace keldor::testing
