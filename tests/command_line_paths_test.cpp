// Paths on the command line are paths on every system, also those written
// from the root ("/games/x.kcf"), which Windows programs often take as options.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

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

}  // namespace
}  // namespace keldor
