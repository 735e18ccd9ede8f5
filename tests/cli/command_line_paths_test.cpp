// Paths on the command line are paths on every system, also those written
// from the root ("/games/x.kcf"), which Windows programs often take as options.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/settings_text.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

TEST(CommandLinePaths, PathFromTheRootIsNoOption) {
  // The settings file of the sample, named from the root of its drive, and a
  // game folder that is missing: the run must get as far as looking for it.
  const std::string settings = std::string(KELDOR_SOURCE_DIR) + "/sample/sample.kcf";
  auto result = testing::RunKeldor("convert '" + settings + "' /no-such-game-folder");
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_NE(result.err.find("game folder '/no-such-game-folder' does not exist"), std::string::npos) << result.err;
}

#ifndef _WIN32
TEST(CommandLinePaths, OutputBaseThroughALinkAndDotDot) {
  testing::TempFolder temp;
  temp.Write("game/GAMEEXE.INI", "");
  std::filesystem::create_directories(temp.path() + "real/inner");
  std::filesystem::create_directory_symlink(temp.path() + "real/inner", temp.path() + "link");
  const std::string settings = temp.Write("game.kcf", testing::SettingsHead("Game", "GAME.PAK"));

  auto result =
      testing::RunKeldor("convert '" + settings + "' '" + temp.path() + "game' -o '" + temp.path() + "link/../newout'");
  EXPECT_EQ(result.exit_status, 0) << result.out << result.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(temp.path() + "real/newout/Game/GAME.PAK")) << result.out;
}
#endif

}  // namespace
}  // namespace keldor
