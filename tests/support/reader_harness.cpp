#include "support/reader_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace keldor::testing {

ReaderHarness::ReaderHarness() : game_(temp_.path() + "game/") {
  std::filesystem::create_directories(game_);
  std::filesystem::create_directories(temp_.path() + "out");
  if (!package.Open(temp_.path() + "out/")) throw std::runtime_error("cannot open the package");
}

void ReaderHarness::WriteGameFile(const std::string& relative, std::span<const uint8_t> bytes) const {
  WriteFileForTests(game_ + relative, bytes);
}

void ReaderHarness::WriteGameFile(const std::string& relative, std::string_view text) const {
  WriteFileForTests(game_ + relative, text);
}

void ReaderHarness::MakeGameFolder(const std::string& relative) const {
  std::filesystem::create_directories(game_ + relative);
}

PackageForTests ReaderHarness::Finish() {
  const std::string path = temp_.path() + "out/TEST.PAK";
  PackageHeader header = PackageHeader::WithMagic();
  EXPECT_TRUE(package.Finish(path, header));
  std::optional<PackageForTests> read = ReadPackageForTests(path);
  EXPECT_TRUE(read.has_value()) << "the package does not read back";
  return read.value_or(PackageForTests{});
}

}  // namespace keldor::testing
