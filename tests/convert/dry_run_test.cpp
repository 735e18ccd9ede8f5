// `keldor convert --dry-run` on broken settings and games: each problem is
// named once, the exit status says whether one was found, and nothing is
// written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "base/messages.h"
#include "support/package_reader_for_tests.h"
#include "support/pacl_writer.h"
#include "support/run_program.h"
#include "support/sample_game.h"
#include "support/settings_text.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

using testing::RunKeldor;
using testing::TempFolder;

std::string Settings(const std::string& title, const std::string& items) {
  return testing::SettingsHead(title) + items;
}

// One broken setting or file per row, so that a single problem line can be expected.
struct DryRunCase {
  const char* name;
  std::string settings;
  std::string expected_line;  // a whole line of standard output
  int exit_status;
};

// The game: a few plain files, the same name in two folders, a name longer
// than an entry keeps, an archive whose member name is cut inside ア, and a
// picture folder with a file that is no picture.
void WriteGame(const TempFolder& temp) {
  temp.Write("game/GAMEEXE.INI", std::string("[x]\n"));
  temp.Write("game/DATA.TXT", std::string("hello"));
  temp.Write("game/SUB/DATA.TXT", std::string("other"));
  temp.Write("game/LONGFILENAME1234.DAT", std::string("long"));
  // Fourteen letters and one double-byte character make 16 bytes. A name keeps 15, so the cut
  // leaves the first byte of the pair without its second.
  temp.Write("game/ARC.PAC", testing::WritePaclArchive({{"ABCDEFGHIJKLMN\x83\x41", {1, 2, 3}}}));
  temp.Write("game/PDT/BAD.PDT", std::string("no picture at all"));
}

// GoogleTest finds this by argument lookup and prints the short name in place of the raw bytes of
// the struct.
void PrintTo(const DryRunCase& c, std::ostream* out) { *out << c.name; }

class DryRun : public ::testing::TestWithParam<DryRunCase> {};

// Runs the real program on a fresh game for each row, so no row can see files left by another.
TEST_P(DryRun, NamesTheProblemOnceAndWritesNothing) {
  const DryRunCase& c = GetParam();
  TempFolder temp;
  WriteGame(temp);
  const std::string kcf = temp.Write("demo.kcf", c.settings);
  auto result = RunKeldor("convert '" + kcf + "' '" + temp.path() + "game' -o '" + temp.path() + "out' --dry-run");

  EXPECT_EQ(result.exit_status, c.exit_status) << result.out << result.err;
  // The line breaks on both sides force a match of the whole line, so extra words before or after
  // the message fail the test.
  EXPECT_NE(result.out.find("\n" + c.expected_line + "\n"), std::string::npos) << result.out;
  size_t problems = 0;
  for (size_t at = result.out.find("Problem: "); at != std::string::npos; at = result.out.find("Problem: ", at + 1)) {
    ++problems;
  }
  // No "Problem: " is expected for a clean run, nor for a broken settings rule, which exits with 1
  // but prints its line without that word. Every other row must show exactly one, which catches a
  // problem that is reported twice.
  EXPECT_EQ(problems, c.exit_status == 0 || c.expected_line.find("Problem: ") == std::string::npos ? 0u : 1u)
      << result.out;
  EXPECT_FALSE(std::filesystem::exists(temp.path() + "out"));
  // Problems are the result of a dry run and belong on standard output; the error stream stays
  // empty even when the status is 1.
  EXPECT_EQ(result.err, "");
}

// In the clean row DATA.TXT gives 5 bytes and GAMEEXE.INI 4, hence 9 bytes in 2 entries. The cut
// title has 30 digits and a double-byte character, 32 bytes in all, so the limit of 31 splits the
// character. Problems of an item are indented by four blanks, those of the settings by two, and
// the expected lines include these blanks. In the gap row TYPE_02 names a valid file, yet the
// empty TYPE_01 already ends the list.
const DryRunCase kDryRunCases[] = {
    {"Clean", Settings("Demo", "TYPE_00=NORM\nFILE_00=DATA.TXT\nTYPE_01=NORD\nFILE_01=*.INI\n"),
     "  Dry run: 2 items, 2 entries, 9 bytes, 0 problems; nothing was written", 0},
    {"ItemYieldsNothing", Settings("Demo", "TYPE_00=NORD\nFILE_00=*.XYZ\n"), "    Problem: the item yields no entry",
     1},
    {"PdtdPathWithoutSeparator", Settings("Demo", "TYPE_00=PDTD\nFILE_00=PDT\n"),
     "    Problem: the item yields no entry: a PDTD path names a folder and ends with '\\'", 1},
    {"FileCannotBeOpened", Settings("Demo", "TYPE_00=NORM\nFILE_00=MISSING.DAT\n"),
     "    Problem: 'MISSING.DAT' cannot be opened: not found", 1},
    {"NotAPaclArchive", Settings("Demo", "TYPE_00=PACL\nFILE_00=DATA.TXT\n"),
     "    Problem: 'DATA.TXT' is not a PACL archive", 1},
    {"PictureArchiveThatIsNoArchive", Settings("Demo", "TYPE_00=PDTF\nFILE_00=DATA.TXT\n"),
     "    Problem: 'DATA.TXT' is not a PACL archive", 1},
    {"NotAPicture", Settings("Demo", "TYPE_00=PDTD\nFILE_00=PDT\\\n"), "    Problem: Skip 'BAD.PDT': not a PDT picture",
     1},
    {"NotACgModeFile", Settings("Demo", "TYPE_00=CGMF\nFILE_00=DATA.TXT\n"),
     "    Problem: 'DATA.TXT' is not a CG-mode file", 1},
    {"NameCutTo15Bytes", Settings("Demo", "TYPE_00=NORM\nFILE_00=LONGFILENAME1234.DAT\n"),
     "    Problem: 'LONGFILENAME1234.DAT' is stored as 'LONGFILENAME123': a name keeps 15 bytes", 1},
    {"NameCutInsideACharacter", Settings("Demo", "TYPE_00=PACL\nFILE_00=ARC.PAC\n"),
     "    Problem: 'ABCDEFGHIJKLMN\x83\x41' is stored as 'ABCDEFGHIJKLMN\x83': a name keeps 15 bytes, and the cut "
     "falls inside a double-byte character",
     1},
    {"TwoEntriesWithOneName", Settings("Demo", "TYPE_00=NORM\nFILE_00=DATA.TXT\nTYPE_01=NORM\nFILE_01=SUB\\DATA.TXT\n"),
     "    Problem: two entries are named 'DATA.TXT': the handheld finds only one of them", 1},
    {"TitleCutInsideACharacter", Settings("123456789012345678901234567890\x83\x41", ""),
     "  Problem: TITLESTR is cut to 31 bytes inside a double-byte character", 1},
    {"KindInLowerCase", Settings("Demo", "TYPE_00=norm\nFILE_00=DATA.TXT\n"),
     "  Problem: TYPE_00 'norm' is no kind (NORM, NORD, PACL, PDTD, PDTF or CGMF): it and the items after it are left "
     "out",
     1},
    {"GapInTheNumbering", Settings("Demo", "TYPE_00=NORM\nFILE_00=DATA.TXT\nTYPE_02=NORM\nFILE_02=SUB\\DATA.TXT\n"),
     "  Problem: TYPE_01 is empty, so the list ends there: TYPE_02 and after are not read", 1},
    {"BrokenRule", "[KELDORSET]\nTITLESTR=Demo\nFILENAME=DEMO.PAK\nRUNVERS=1715\nGRPBITS=16\nMSKBITS=8\n",
     "  RUNVERS 1715 is out of range 1600-1714", 1},
};

// The row name becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, DryRun, ::testing::ValuesIn(kDryRunCases),
                         [](const ::testing::TestParamInfo<DryRunCase>& row) { return row.param.name; });

// The entry lines of a dry run: four blanks, the name, two blanks, the size.
std::vector<std::string> ListedNames(const std::string& out) {
  std::vector<std::string> names;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // The summary line is passed over because it starts with two blanks only and holds commas.
    if (!line.starts_with("    ") || !line.ends_with(" bytes") || line.find(',') != std::string::npos) continue;
    // The search starts at 4 to get past the indent. For "    A.TXT  5 bytes" it finds the blanks
    // at 9, and 9 - 4 gives a name of 5 characters.
    names.push_back(line.substr(4, line.find("  ", 4) - 4));
  }
  // Sorting lets the caller compare names without relying on the order of either list, while a
  // name listed twice still counts twice.
  std::sort(names.begin(), names.end());
  return names;
}

// Holds the dry run against a real conversion of the same game, so the two cannot drift apart in
// what they store.
TEST(DryRunOfTheSampleGame, ListsWhatTheConversionStores) {
  TempFolder temp;
  const std::string game = temp.path() + "game";
  ASSERT_TRUE(testing::WriteSampleGame(game));
  const std::string arguments =
      "convert '" + std::string(KELDOR_SOURCE_DIR) + "/sample/sample.kcf' '" + game + "' -o '" + temp.path() + "out'";
  // The dry run has to come first: once the real run has made the output folder, its absence could
  // no longer be checked.
  auto dry = RunKeldor(arguments + " --dry-run");
  EXPECT_EQ(dry.exit_status, 0) << dry.out;
  EXPECT_FALSE(std::filesystem::exists(temp.path() + "out"));

  // Uses the same arguments without the flag, so any difference in the names comes from the dry
  // run itself.
  ASSERT_EQ(RunKeldor(arguments).exit_status, 0);
  // The folder is named after the title in the sample's settings and the file after its package
  // name, so changing either there breaks this path.
  auto package = testing::ReadPackageForTests(temp.path() + "out/Sample Game/SAMPLE.PAK");
  ASSERT_TRUE(package);
  std::vector<std::string> stored;
  for (const auto& entry : package->entries) stored.push_back(entry.name);
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(ListedNames(dry.out), stored);
}

}  // namespace
}  // namespace keldor
