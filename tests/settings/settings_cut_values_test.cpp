// What the settings reader takes otherwise than it is written, and says so:
// values cut to their buffers, and output names that Windows cannot make.
// The values read stay as they are; each finding is counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings.h"
#include "support/run_program.h"
#include "support/settings_text.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

using testing::ReadSettingsText;
using testing::SettingsHead;

// Each cut is named by its line (SettingsHead fills lines 1 to 6): a
// problem where the value goes into the run, a warning for the comment,
// which is only echoed.
TEST(SettingsCuts, EachCutIsNamedByItsLine) {
  struct Row {
    std::string kcf;
    std::vector<std::string> problems;
    std::vector<std::string> warnings;
  };
  const Row rows[] = {
      {SettingsHead() + "TYPE_00=NORM\nFILE_00=" + std::string(259, 'A') + "123456789\n",
       {"line 8: FILE_00 is 268 bytes: read as its first 259"},
       {}},
      {SettingsHead() + "TYPE_00=NORMAL\nFILE_00=A\n", {"line 7: TYPE_00 is 6 bytes: read as its first 4"}, {}},
      {SettingsHead(std::string(40, 'T')), {"line 2: TITLESTR is 40 bytes: read as its first 31"}, {}},
      {SettingsHead() + "GRDAT=" + std::string(300, 'g') + "\n",
       {"line 7: GRDAT is 300 bytes: read as its first 259"},
       {}},
      {SettingsHead() + "COLKEY_00=" + std::string(258, 'c') + "\x83\x41\n",
       {"line 7: COLKEY_00 is 260 bytes: read as its first 259, and the cut falls inside a double-byte character"},
       {}},
      {SettingsHead() + "COMMENTS=" + std::string(300, 'x') + "\n",
       {},
       {"line 7: COMMENTS is 300 bytes: read as its first 259"}},
      // Values that fill their buffers exactly are read whole.
      {SettingsHead(std::string(31, 'T')) + "TYPE_00=NORM\nFILE_00=" + std::string(259, 'A') + "\n", {}, {}},
  };
  for (const Row& row : rows) {
    auto outcome = ReadSettingsText(row.kcf);
    ASSERT_TRUE(outcome.ok) << row.kcf << outcome.diagnosis.reason;
    EXPECT_EQ(outcome.diagnosis.problems, row.problems) << row.kcf;
    EXPECT_EQ(outcome.diagnosis.warnings, row.warnings) << row.kcf;
  }
}

// The issue as a user meets it: the first 259 bytes of FILE_00 name another
// file of the game, which is packed as before; --strict now fails on it.
TEST(SettingsCuts, StrictFailsOnACutItemPath) {
  testing::TempFolder temp;
  std::string folders = "FOLDER1234\\";
  for (int i = 0; i < 24; ++i) folders += "FOLDER123\\";
  const std::string packed = folders + "DATA.TXT";
  ASSERT_EQ(packed.size(), 259u);
  std::string on_disk = packed;
  for (char& c : on_disk) c = c == '\\' ? '/' : c;
  temp.Write("game/GAMEEXE.INI", std::string());
  temp.Write("game/" + on_disk, std::string("another file"));
  const std::string kcf = temp.Write("cut.kcf", SettingsHead() + "TYPE_00=NORM\nFILE_00=" + packed + "EXTRA1234\n");
  const std::string convert = "convert " + testing::Quote(kcf) + " " + testing::Quote(temp.path() + "game") + " -o " +
                              testing::Quote(temp.path() + "out");

  auto plain = testing::RunKeldor(convert);
  EXPECT_EQ(plain.exit_status, 0) << plain.err;
  EXPECT_NE(plain.out.find("Add 'DATA.TXT'"), std::string::npos) << plain.out;
  EXPECT_NE(plain.err.find("keldor: settings: line 8: FILE_00 is 268 bytes: read as its first 259\n"),
            std::string::npos)
      << plain.err;
  auto strict = testing::RunKeldor(convert + " --strict");
  EXPECT_EQ(strict.exit_status, 1) << strict.err;
}

// Names Windows cannot make: a device name in any case and with any
// extension, a trailing dot or blank. A warning on every system.
TEST(SettingsWindowsNames, WarnedForTitleAndFileName) {
  struct Row {
    std::string title, file_name;
    std::vector<std::string> warnings;
  };
  const Row rows[] = {
      {"CON", "GAME.PAK", {"TITLESTR 'CON' is the name of a device on Windows, so no folder can have it there"}},
      {"Game", "NUL.PAK", {"FILENAME 'NUL.PAK' is the name of a device on Windows, so no file can have it there"}},
      {"com1",
       "lpt9.txt",
       {"TITLESTR 'com1' is the name of a device on Windows, so no folder can have it there",
        "FILENAME 'lpt9.txt' is the name of a device on Windows, so no file can have it there"}},
      {"aux .x",
       "CONOUT$",
       {"TITLESTR 'aux .x' is the name of a device on Windows, so no folder can have it there",
        "FILENAME 'CONOUT$' is the name of a device on Windows, so no file can have it there"}},
      {"Game.",
       "GAME.PAK",
       {"TITLESTR 'Game.' ends with a dot, which Windows drops, so the folder would be named otherwise there"}},
      {"\"Game \"",
       "GAME.PAK.",
       {"TITLESTR 'Game ' ends with a blank, which Windows drops, so the folder would be named otherwise there",
        "FILENAME 'GAME.PAK.' ends with a dot, which Windows drops, so the file would be named otherwise there"}},
      {"CONSOLE", "COM10.PAK", {}},
      {"PRN2", "LPT.PAK", {}},
  };
  for (const Row& row : rows) {
    auto outcome = ReadSettingsText(SettingsHead(row.title, row.file_name));
    ASSERT_TRUE(outcome.ok) << row.title << outcome.diagnosis.reason;
    EXPECT_EQ(outcome.diagnosis.warnings, row.warnings) << row.title << " / " << row.file_name;
    EXPECT_TRUE(outcome.diagnosis.problems.empty()) << row.title;
  }
}

// On Windows the run stops before it makes anything; elsewhere it converts.
TEST(SettingsWindowsNames, RunOnWindowsStopsBeforeWriting) {
  testing::TempFolder temp;
  temp.Write("game/GAMEEXE.INI", std::string());
  const std::string kcf =
      temp.Write("device.kcf", SettingsHead("CON", "GAME.PAK") + "TYPE_00=NORM\nFILE_00=GAMEEXE.INI\n");
  auto run = testing::RunKeldor("convert " + testing::Quote(kcf) + " " + testing::Quote(temp.path() + "game") + " -o " +
                                testing::Quote(temp.path() + "out") + " --strict");
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_NE(run.err.find("keldor: settings: TITLESTR 'CON' is the name of a device on Windows"), std::string::npos)
      << run.err;
#ifdef _WIN32
  // The output base may be made; nothing is written into it.
  const std::string base = temp.path() + "out";
  EXPECT_TRUE(!std::filesystem::exists(base) || std::filesystem::is_empty(base)) << run.err;
#else
  EXPECT_TRUE(std::filesystem::exists(temp.path() + "out/CON/GAME.PAK")) << run.err;
#endif
}

}  // namespace
}  // namespace keldor
