/*
 * Feeds whole settings texts to the reader and checks what comes back: the filled header and
 * settings, the exact console text and the reason for a refusal. Most texts start from kValid,
 * which passes, and get one line changed or added, so a failure points at a single rule. The rules
 * themselves are rows of RuleCase, run through one parameterised test. The tests behind the table
 * cover cutting, list ends, profile syntax and unreadable files, and call IsSafeOutputName,
 * UpperAscii and SettingsSource directly where a whole text would hide the step under test.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include "base/ascii_case.h"
#include "base/file_names.h"
#include "settings/settings_source.h"
#include "support/fake_platform.h"
#include "support/settings_text.h"
#include "support/temp_folder.h"
#include "support/test_names.h"

namespace keldor {
namespace {

using testing::StringConsole;

// The base text of this file: it must pass every rule, or the rows built from it would fail for a
// reason other than their own. Its values are the ones the first test checks, such as RUNVERS
// 1601, GRPBITS 16 and MSKBITS 8.
const std::string kValid = testing::SettingsHead("Game", "GAME.PAK");

using testing::ReadSettingsText;

// The block printed for a file that passes: an empty line, two lines indented by two blanks, and
// an empty line. It is compared as a whole, so a changed blank fails the test.
std::string Echo(const std::string& title_and_file, const std::string& version_line) {
  return "\n  " + title_and_file + "\n  " + version_line + "\n\n";
}

TEST(ReadSettings, ValidFileFillsHeaderAndEchoes) {
  auto outcome = ReadSettingsText(kValid);
  ASSERT_TRUE(outcome.ok);
  // The last two digits of RUNVERS are shown as a letter counted from '@': 1601 gives "3216" and
  // '@' + 1, which is 'A'; 1714 gives "3217" and '@' + 14, which is 'N'.
  EXPECT_EQ(outcome.console, Echo("Game / GAME.PAK", "RunVer:3216A  CmpVer: 2  GrpBit:16  MskBit: 8"));
  EXPECT_EQ(outcome.header.title(), "Game");
  EXPECT_EQ(outcome.header.RUNVERS, 1601);
  EXPECT_EQ(outcome.header.CmpVer, 2);
  EXPECT_EQ(outcome.header.GRPBITS, 16);
  EXPECT_EQ(outcome.header.MSKBITS, 8);
  EXPECT_EQ(outcome.settings.FILENAME, "GAME.PAK");
  EXPECT_TRUE(outcome.settings.items.empty());
}

// One row per rule of the settings reader: the result, the exact console
// text, and the reason the diagnosis gives for a broken rule (naming key and
// rule), which the batch run and the dry run print.
struct RuleCase {
  // Also the source of the test's name, through NameFromDescription below, so two rows must not
  // come out with the same name: googletest refuses duplicates.
  const char* description;
  // The bytes of the settings file, passed on unchanged, so a row may hold Shift-JIS, UTF-8 or
  // control bytes.
  std::string kcf;
  bool ok;
  std::string console;  // the exact console text
  std::string reason;   // empty when the file passes
};

// A failing row names itself instead of dumping its bytes.
void PrintTo(const RuleCase& rule, std::ostream* out) { *out << rule.description; }

// The leading :: is needed: inside keldor, a plain testing means keldor::testing, the support
// code, and not googletest.
class SettingsRules : public ::testing::TestWithParam<RuleCase> {};

// Uses EXPECT throughout, so a broken row shows its result, console text and reason together. A
// passing row has an empty reason, which also checks that the reader leaves none behind.
TEST_P(SettingsRules, ResultConsoleAndReason) {
  const RuleCase& rule = GetParam();
  auto outcome = ReadSettingsText(rule.kcf);
  EXPECT_EQ(outcome.ok, rule.ok) << rule.description;
  EXPECT_EQ(outcome.console, rule.console) << rule.description;
  EXPECT_EQ(outcome.diagnosis.reason, rule.reason) << rule.description;
}

std::string With(const std::string& key, const std::string& value) {
  // kValid with one key replaced (or added when value is not empty).
  std::string text = kValid;
  // The newline in front and the '=' behind tie the match to a whole key at the start of a line.
  // The first line can't be found this way, which is fine as it holds the section name.
  size_t at = text.find("\n" + key + "=");
  // Removes the line with its own newline and keeps the one before it. With at = 40 and
  // "RUNVERS=1601" ending in a newline at 53, the erase starts at 41 and takes 53 - 40 = 13
  // characters: 12 of text and the newline.
  if (at != std::string::npos) text.erase(at + 1, text.find('\n', at + 1) - at);
  // The new line goes to the end, so keys may change their order. An empty value for a key that
  // was present only removes it; to keep the key as "KEY=", use Emptied.
  if (!value.empty() || at == std::string::npos) text += key + "=" + value + "\n";
  return text;
}

// The key must stand in kValid. There is no test for npos here: at + 1 would wrap to 0 and the
// section line would be erased instead.
std::string Without(const std::string& key) {
  std::string text = kValid;
  size_t at = text.find("\n" + key + "=");
  text.erase(at + 1, text.find('\n', at + 1) - at);
  return text;
}

// kValid with the key's value made empty (the key stays, as "KEY=").
std::string Emptied(const std::string& key) { return Without(key) + key + "=\n"; }

const std::string kEchoA = Echo("Game / GAME.PAK", "RunVer:3216A  CmpVer: 2  GrpBit:16  MskBit: 8");

// Five complete pairs, so that a row can add TYPE_05 and show that the file rule also holds
// further down the list.
const std::string kFiveItems =
    "TYPE_00=NORM\nFILE_00=A\nTYPE_01=NORM\nFILE_01=B\nTYPE_02=NORM\nFILE_02=C\n"
    "TYPE_03=NORM\nFILE_03=D\nTYPE_04=NORM\nFILE_04=E\n";

// A failing row expects no echo, as the echo comes only once the rules have passed; what it may
// still show is the COMMENTS line or the note on UTF-8, both written earlier. RUNVERS is cut to 16
// bits before its range is checked: 67136 - 65536 = 1600, which passes and is echoed as 3216@.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsRules,
    ::testing::Values(
        RuleCase{"comments printed before a failure", "[KELDORSET]\nCOMMENTS=hello\nFILENAME=X\n", false,
                 "\n Comments : hello\n", "TITLESTR is missing or empty"},
        RuleCase{"comments before the echo", With("COMMENTS", "hi"), true, "\n Comments : hi\n" + kEchoA, ""},
        RuleCase{"no section", "[KELDOR]\nTITLESTR=Game\n", false, "", "the file has no section [KELDORSET]"},
        RuleCase{"empty title", Emptied("TITLESTR"), false, "", "TITLESTR is missing or empty"},
        RuleCase{"missing file name", Without("FILENAME"), false, "", "FILENAME is missing or empty"},
        RuleCase{"empty file name", Emptied("FILENAME"), false, "", "FILENAME is missing or empty"},
        RuleCase{"RUNVERS 1599", With("RUNVERS", "1599"), false, "", "RUNVERS 1599 is out of range 1600-1714"},
        RuleCase{"RUNVERS 1715", With("RUNVERS", "1715"), false, "", "RUNVERS 1715 is out of range 1600-1714"},
        RuleCase{"RUNVERS 1600 gives the at sign", With("RUNVERS", "1600"), true,
                 Echo("Game / GAME.PAK", "RunVer:3216@  CmpVer: 2  GrpBit:16  MskBit: 8"), ""},
        RuleCase{"RUNVERS 1714", With("RUNVERS", "1714"), true,
                 Echo("Game / GAME.PAK", "RunVer:3217N  CmpVer: 2  GrpBit:16  MskBit: 8"), ""},
        RuleCase{"RUNVERS keeps its low 16 bits", With("RUNVERS", "67136"), true,
                 Echo("Game / GAME.PAK", "RunVer:3216@  CmpVer: 2  GrpBit:16  MskBit: 8"), ""},
        RuleCase{"GRPBITS missing", Without("GRPBITS"), false, "", "GRPBITS 0 is not 8 or 16"},
        RuleCase{"GRPBITS empty", Emptied("GRPBITS"), false, "", "GRPBITS 0 is not 8 or 16"},
        RuleCase{"GRPBITS 24", With("GRPBITS", "24"), false, "", "GRPBITS 24 is not 8 or 16"},
        RuleCase{"GRPBITS 8, MSKBITS 1", With("GRPBITS", "8") + "MSKBITS=1\n", true,
                 Echo("Game / GAME.PAK", "RunVer:3216A  CmpVer: 2  GrpBit: 8  MskBit: 8"), ""},
        RuleCase{"MSKBITS 3", With("MSKBITS", "3"), false, "", "MSKBITS 3 is not 1, 2, 4 or 8"},
        RuleCase{"item kind without a file", kValid + "TYPE_00=NORM\n", false, "",
                 "FILE_00 is empty but TYPE_00 is NORM"},
        RuleCase{"sixth item without a file", kValid + kFiveItems + "TYPE_05=NORM\n", false, "",
                 "FILE_05 is empty but TYPE_05 is NORM"},
        // Names from the settings become a folder and a file: nothing may lead outside.
        RuleCase{"title with a slash", With("TITLESTR", "a/b"), false, "",
                 "TITLESTR contains '/', which would leave the output folder"},
        RuleCase{"title with a backslash", With("TITLESTR", "a\\b"), false, "",
                 "TITLESTR contains '\\', which would leave the output folder"},
        RuleCase{"title of two dots", With("TITLESTR", ".."), false, "",
                 "TITLESTR is '..', which names no folder of its own"},
        RuleCase{"title with a drive letter", With("TITLESTR", "C:game"), false, "",
                 "TITLESTR contains ':', which would leave the output folder"},
        RuleCase{"title with a control byte", With("TITLESTR", "a\x01z"), false, "",
                 "TITLESTR contains the control byte 0x01"},
        RuleCase{"file name with a separator", With("FILENAME", "..\\x.pak"), false, "",
                 "FILENAME contains '\\', which would leave the output folder"},
        RuleCase{"file name with a drive", With("FILENAME", "C:GAME.PAK"), false, "",
                 "FILENAME contains ':', which would leave the output folder"},
        RuleCase{"file name tmp.dat", With("FILENAME", "Tmp.Dat"), false, "",
                 "FILENAME Tmp.Dat is the name of the temporary store"},
        RuleCase{"file name tmp.lock", With("FILENAME", "TMP.LOCK"), false, "",
                 "FILENAME TMP.LOCK is the name of the file that keeps a second conversion out of the folder"},
        RuleCase{"title whose trail byte is 0x5C", With("TITLESTR", "\x83\x5C\x83t\x83g"), true,
                 Echo("\x83\x5C\x83t\x83g / GAME.PAK", "RunVer:3216A  CmpVer: 2  GrpBit:16  MskBit: 8"), ""},
        RuleCase{"absolute item path", kValid + "TYPE_00=NORM\nFILE_00=\\etc\\passwd\n", false, "",
                 "FILE_00 starts with a separator: it must be relative to the game folder"},
        RuleCase{"item path from the root", kValid + "TYPE_00=NORM\nFILE_00=\\DATA\\X\n", false, "",
                 "FILE_00 starts with a separator: it must be relative to the game folder"},
        RuleCase{"item path with a drive", kValid + "TYPE_00=NORM\nFILE_00=C:\\x\n", false, "",
                 "FILE_00 names a drive: it must be relative to the game folder"},
        RuleCase{"item path on a drive", kValid + "TYPE_00=NORM\nFILE_00=C:DATA\n", false, "",
                 "FILE_00 names a drive: it must be relative to the game folder"},
        RuleCase{"item path climbing out", kValid + "TYPE_00=NORM\nFILE_00=DATA\\..\\..\\x\n", false, "",
                 "FILE_00 contains '..'"},
        RuleCase{"item path with dots inside a name", kValid + "TYPE_00=NORM\nFILE_00=a..b\\c.\n", true, kEchoA, ""},
        RuleCase{"UTF-8 character without a Shift-JIS form", "\xEF\xBB\xBF" + With("TITLESTR", "Game \xF0\x9F\x98\x80"),
                 false, "", "TITLESTR contains a character that has no Shift-JIS form"},
        RuleCase{"UTF-8 without a mark, character without a Shift-JIS form", With("TITLESTR", "Game \xF0\x9F\x98\x80"),
                 false,
                 "  The settings file is UTF-8 without a byte-order mark: it is read as UTF-8 and converted to "
                 "Shift-JIS\n",
                 "TITLESTR contains a character that has no Shift-JIS form"},
        RuleCase{"RUNVERS in the echo's form", With("RUNVERS", "3217M"), false, "",
                 "RUNVERS 3217M is written as the echo shows it (RunVer:3217M); its number is 1713: write "
                 "RUNVERS=1713"}),
    testing::NameFromDescription());

// Taken straight, since a Windows profile reader already turns a stray lead
// byte and what follows it into another character.
TEST(IsSafeOutputName, ALeadByteWithoutItsTrailByteHidesNothing) {
  // In "\x83\\..\\x" the first 0x5C is a trail byte, the second a separator.
  const struct {
    // 0x83 takes the next byte with it only if that is a valid trail byte. '/', ':', 0x7F and 0x01
    // are not, so they count on their own and make the name unsafe. 0x5C is one, so "\x83\\.." is
    // a character and two dots, which is not the name "..". A lead byte at the very end stands
    // alone and does no harm.
    const char* name;
    bool safe;
  } cases[] = {
      {"\x83/..", false}, {"\x83:x", false},       {"\x83\x7F", false}, {"\x83\x01", false},    {"a\x83/b", false},
      {"Game\x83", true}, {"\x83\x5C\x83t", true}, {"\x83\\..", true},  {"\x83\\..\\x", false},
  };
  // PrintToString escapes the bytes, so a failure shows which name it was even where the bytes are
  // no readable text.
  for (const auto& c : cases) EXPECT_EQ(IsSafeOutputName(c.name), c.safe) << ::testing::PrintToString(c.name);
}

// A long title is shortened, not refused: of 40 letters the first 31 stay.
TEST(ReadSettings, TitleIsCutTo31Bytes) {
  auto outcome = ReadSettingsText(With("TITLESTR", std::string(40, 'T')));
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.header.title(), std::string(31, 'T'));
  // Index 31 has to stay zero, as the end of the text, even when the title fills all the bytes
  // before it.
  EXPECT_EQ(outcome.header.TITLESTR[31], 0);
}

// TYPE_05 is missing, so the list ends with five items: FILE_05 without a kind is no error, and
// the complete pair 06 behind the gap is not read.
TEST(ReadSettings, ItemListEndsAtFirstEmptyKind) {
  std::string kcf = kValid;
  // The keys need two digits, hence %02d; the file names F0 to F4 show which pair an item came
  // from.
  for (int i = 0; i < 5; ++i) kcf += FormatText("TYPE_%02d=NORMAL\nFILE_%02d=F%d\n", i, i, i);
  kcf += "FILE_05=orphan\nTYPE_06=NORM\nFILE_06=later\n";
  auto outcome = ReadSettingsText(kcf);
  ASSERT_TRUE(outcome.ok);
  // Must stop the test on a wrong size, since items[4] is read below.
  ASSERT_EQ(outcome.settings.items.size(), 5u);
  EXPECT_EQ(outcome.settings.items[0].kind, "NORM");  // NORMAL is cut to four bytes
  EXPECT_EQ(outcome.settings.items[4].file, "F4");
}

// Fills each key from TYPE_00 to TYPE_99, so no empty kind ends the list before the last possible
// item.
TEST(ReadSettings, HundredItemsAtMost) {
  std::string kcf = kValid;
  for (int i = 0; i < 100; ++i) kcf += FormatText("TYPE_%02d=NORM\nFILE_%02d=F%d\n", i, i, i);
  auto outcome = ReadSettingsText(kcf);
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.settings.items.size(), 100u);
}

// GRDAT is raised to upper case, while the COLKEY names keep the case they were written in.
TEST(ReadSettings, ColKeysAndGrdat) {
  std::string all = kValid + "GRDAT=bg01.pdt\n";
  // Writes COLKEY_00 to COLKEY_20, past the last key that is read, COLKEY_15; the surplus must not
  // fail the file or disturb the last slot.
  for (int i = 0; i <= 20; ++i) all += FormatText("COLKEY_%02d=bg%02d.pdt\n", i, i);
  auto outcome = ReadSettingsText(all);
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.settings.GRDAT, "BG01.PDT");
  EXPECT_EQ(outcome.settings.COLKEY[0], "bg00.pdt");  // as written
  EXPECT_EQ(outcome.settings.COLKEY[15], "bg15.pdt");

  // COLKEY_03 is left out: the reading stops there, so slot 4 stays empty although COLKEY_04 has a
  // value.
  auto gap = ReadSettingsText(kValid + "COLKEY_00=a\nCOLKEY_01=b\nCOLKEY_02=c\nCOLKEY_04=e\n");
  ASSERT_TRUE(gap.ok);
  EXPECT_EQ(gap.settings.COLKEY[2], "c");
  EXPECT_EQ(gap.settings.COLKEY[3], "");
  EXPECT_EQ(gap.settings.COLKEY[4], "");
}

// One text for many habits of the profile form: section and key names match in any case, blanks
// around key and value and the quotes around a value are dropped, and keys of another section
// don't count. Of two FILENAME lines the first wins. The number in "+1602x" is read past its sign
// and up to the first character that is no digit.
TEST(ReadSettings, ProfileSyntaxAsWindowsReadsIt) {
  auto outcome = ReadSettingsText(
      "; a comment\r\n[other]\r\nTITLESTR=Wrong\r\n[keldorset]\r\n  titlestr  =  \"Quoted Game\"  \r\n"
      "FILENAME = game.pak\r\nFILENAME=second.pak\r\n;RUNVERS=1700\r\nRunVers=+1602x\r\nGRPBITS=16\r\n"
      "MSKBITS=8\r\n");
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.header.title(), "Quoted Game");
  EXPECT_EQ(outcome.settings.FILENAME, "game.pak");
  EXPECT_EQ(outcome.header.RUNVERS, 1602);
}

TEST(ReadSettings, MissingFileIsARuleBroken) {
  StringConsole console;
  EXPECT_FALSE(ReadSettings("/nonexistent/x.kcf", console));
  // The failure is told through the result alone; nothing is written to the console.
  EXPECT_EQ(console.text(), "");
}

// A settings file that is there but cannot be read was once reported as a
// file without the section [KELDORSET]: the open and the read failures were
// swallowed. A file that is not there, and one whose read fails (a folder
// by the name), each say so in the system's words.
TEST(ReadSettings, UnreadableFileSaysSoNotThatTheSectionIsMissing) {
  testing::TempFolder temp;
  // Writing a file below folder.kcf makes folder.kcf itself a folder, so the second path exists
  // but can't be read as a file.
  temp.Write("folder.kcf/x", std::string());
  for (const std::string& path : {std::string("/nonexistent/x.kcf"), temp.path() + "folder.kcf"}) {
    StringConsole console;
    Result<SettingsRead> read = ReadSettings(path, console);
    // Ends the test if the read succeeds, because error() is asked for next.
    ASSERT_FALSE(read) << path;
    EXPECT_TRUE(read.error().starts_with("the file cannot be read: ")) << path << ": " << read.error();
    EXPECT_EQ(read.error().find("KELDORSET"), std::string::npos) << read.error();
  }
}

// The last row holds the neighbours of the letter ranges: '@' and '[' around A-Z, '`' and '{'
// around a-z, so a bound that is off by one shows up.
TEST(UpperAscii, RaisesOnlyAsciiLetters) {
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "ABC"},
      {"Ab-9_z", "AB-9_Z"},
      {"", ""},
      {"\x83\x63", "\x83\x43"},  // the trail byte is raised too: ツ becomes イ
      {"\x80\xff{`@[", "\x80\xff{`@["},
  };
  for (const auto& [in, expected] : cases) {
    // UpperAscii changes its argument in place, so each case works on a copy.
    std::string text = in;
    UpperAscii(text);
    EXPECT_EQ(text, expected);
  }
}

}  // namespace
}  // namespace keldor

namespace keldor {
namespace {

#ifndef _WIN32
// The file is read once: a file replaced while its keys are read cannot give
// a mix of two files (where no system reader reads it, every key comes from
// the one text).
TEST(SettingsSourceText, KeysComeFromTheTextReadOnce) {
  testing::TempFolder temp;
  const std::string path = temp.Write("game.kcf", std::string("[KELDORSET]\r\nTITLESTR=First\r\nRUNVERS=1613\r\n"));
  // The text is taken in here, by the constructor; the file must exist by now.
  const SettingsSource source(path);
  // Replaces the file under the same path before a key is asked for. A source that went back to
  // the disk would answer "Second" and 1714 below.
  temp.Write("game.kcf", std::string("[KELDORSET]\r\nTITLESTR=Second\r\nRUNVERS=1714\r\n"));
  EXPECT_EQ(source.Text("TITLESTR", 32), "First");
  EXPECT_EQ(source.Number("RUNVERS"), 1613u);
}
#endif

}  // namespace
}  // namespace keldor
