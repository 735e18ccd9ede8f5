// A first word that is no command: a mistyped command is named as such, a
// word that may be a settings file is left to the interactive run.
#include "cli/command_suggestion.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

constexpr std::array<std::string_view, 6> kCommands = {"init", "convert", "list", "verify", "extract", "help"};

TEST(CommandSuggestion, TellsAMistypedCommandFromAPath) {
  struct Case {
    std::string word;
    bool names_something;
    std::optional<std::string> meant;
  };
  const Case cases[] = {
      {"covert", false, "convert"},
      {"convrt", false, "convert"},
      {"lsit", false, "list"},
      {"verfy", false, "verify"},
      {"inti", false, "init"},
      {"convrt", true, std::nullopt},
      {"convrt.kcf", false, std::nullopt},
      {"games/convrt", false, std::nullopt},
      {"game", false, std::nullopt},
      {"conversion", false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MistypedCommand(c.word, kCommands, c.names_something), c.meant) << c.word;
  }
}

TEST(CommandSuggestion, TheProgramSaysWhichCommandWasMeant) {
  for (const char* line : {"covert a.kcf g", "convrt a.kcf"}) {
    auto run = testing::RunKeldor(line);
    EXPECT_EQ(run.exit_status, 2) << line;
    EXPECT_EQ(run.err, "keldor: no command '" + std::string(line).substr(0, 6) + "' (did you mean 'convert'?)\n");
  }
  // A settings file of that name is still a settings file.
  testing::TempFolder temp;
  auto run = testing::RunKeldor(testing::Quote(temp.path() + "convrt"));
  EXPECT_EQ(run.err.find("did you mean"), std::string::npos) << run.err;
}

// The examples name paths of a user's machine, none of this source tree,
// which an installed program does not have beside it.
TEST(CommandLineHelp, ExamplesNeedNoSourceTree) {
  for (const char* command : {"", "init", "convert", "list", "verify", "extract", "help"}) {
    auto help = testing::RunKeldor(std::string(command) + " --help");
    ASSERT_EQ(help.exit_status, 0) << command;
    EXPECT_NE(help.out.find("  keldor "), std::string::npos) << command;
    EXPECT_EQ(help.out.find("build/"), std::string::npos) << command;
    EXPECT_EQ(help.out.find("sample/"), std::string::npos) << command;
  }
}

}  // namespace
}  // namespace keldor
