#include "settings/settings.h"

#include <gtest/gtest.h>

#include "base/ascii_case.h"
#include "base/file_names.h"
#include "support/fake_platform.h"
#include "support/settings_text.h"
#include "support/test_names.h"

namespace keldor {
namespace {

using testing::StringConsole;

const std::string kValid = testing::SettingsHead("Game", "GAME.PAK");

using testing::ReadSettingsText;

std::string Echo(const std::string& title_and_file, const std::string& version_line) {
  return "\n  " + title_and_file + "\n  " + version_line + "\n\n";
}

TEST(ReadSettings, ValidFileFillsHeaderAndEchoes) {
  auto outcome = ReadSettingsText(kValid);
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.console, Echo("Game / GAME.PAK", "RunVer:3216A  CmpVer: 2  GrpBit:16  MskBit: 8"));
  EXPECT_EQ(outcome.header.title(), "Game");
  EXPECT_EQ(outcome.header.RUNVERS, 1601);
  EXPECT_EQ(outcome.header.CmpVer, 2);
  EXPECT_EQ(outcome.header.GRPBITS, 16);
  EXPECT_EQ(outcome.header.MSKBITS, 8);
  EXPECT_EQ(outcome.settings.FILENAME, "GAME.PAK");
  EXPECT_TRUE(outcome.settings.items.empty());
}

struct RuleCase {
  const char* description;
  std::string kcf;
  bool ok;
  std::string console;  // the exact console text
};

// A failing row names itself instead of dumping its bytes.
void PrintTo(const RuleCase& rule, std::ostream* out) { *out << rule.description; }

class SettingsRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(SettingsRules, ResultAndConsole) {
  const RuleCase& rule = GetParam();
  auto outcome = ReadSettingsText(rule.kcf);
  EXPECT_EQ(outcome.ok, rule.ok) << rule.description;
  EXPECT_EQ(outcome.console, rule.console) << rule.description;
}

std::string With(const std::string& key, const std::string& value) {
  // kValid with one key replaced (or added when value is not empty).
  std::string text = kValid;
  size_t at = text.find("\n" + key + "=");
  if (at != std::string::npos) text.erase(at + 1, text.find('\n', at + 1) - at);
  if (!value.empty() || at == std::string::npos) text += key + "=" + value + "\n";
  return text;
}

std::string Without(const std::string& key) {
  std::string text = kValid;
  size_t at = text.find("\n" + key + "=");
  text.erase(at + 1, text.find('\n', at + 1) - at);
  return text;
}

const std::string kEchoA = Echo("Game / GAME.PAK", "RunVer:3216A  CmpVer: 2  GrpBit:16  MskBit: 8");

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsRules,
    ::testing::Values(RuleCase{"comments printed before a failure", "[KELDORSET]\nCOMMENTS=hello\nFILENAME=X\n", false,
                               "\n Comments : hello\n"},
                      RuleCase{"comments before the echo", With("COMMENTS", "hi"), true, "\n Comments : hi\n" + kEchoA},
                      RuleCase{"missing file name", Without("FILENAME"), false, ""},
                      RuleCase{"RUNVERS 1599", With("RUNVERS", "1599"), false, ""},
                      RuleCase{"RUNVERS 1715", With("RUNVERS", "1715"), false, ""},
                      RuleCase{"RUNVERS 1600 gives the at sign", With("RUNVERS", "1600"), true,
                               Echo("Game / GAME.PAK", "RunVer:3216@  CmpVer: 2  GrpBit:16  MskBit: 8")},
                      RuleCase{"RUNVERS 1714", With("RUNVERS", "1714"), true,
                               Echo("Game / GAME.PAK", "RunVer:3217N  CmpVer: 2  GrpBit:16  MskBit: 8")},
                      RuleCase{"RUNVERS keeps its low 16 bits", With("RUNVERS", "67136"), true,
                               Echo("Game / GAME.PAK", "RunVer:3216@  CmpVer: 2  GrpBit:16  MskBit: 8")},
                      RuleCase{"GRPBITS missing", Without("GRPBITS"), false, ""},
                      RuleCase{"GRPBITS 24", With("GRPBITS", "24"), false, ""},
                      RuleCase{"GRPBITS 8, MSKBITS 1", With("GRPBITS", "8") + "MSKBITS=1\n", true,
                               Echo("Game / GAME.PAK", "RunVer:3216A  CmpVer: 2  GrpBit: 8  MskBit: 8")},
                      RuleCase{"MSKBITS 3", With("MSKBITS", "3"), false, ""},
                      RuleCase{"item kind without a file", kValid + "TYPE_00=NORM\n", false, ""},
                      // Names from the settings become a folder and a file: nothing may lead outside.
                      RuleCase{"title with a slash", With("TITLESTR", "a/b"), false, ""},
                      RuleCase{"title with a backslash", With("TITLESTR", "a\\b"), false, ""},
                      RuleCase{"title of two dots", With("TITLESTR", ".."), false, ""},
                      RuleCase{"title with a drive letter", With("TITLESTR", "C:game"), false, ""},
                      RuleCase{"title with a control byte", With("TITLESTR", "a\x01z"), false, ""},
                      RuleCase{"file name with a separator", With("FILENAME", "..\\x.pak"), false, ""},
                      RuleCase{"file name tmp.dat", With("FILENAME", "Tmp.Dat"), false, ""},
                      RuleCase{"title whose trail byte is 0x5C", With("TITLESTR", "\x83\x5C\x83t\x83g"), true,
                               Echo("\x83\x5C\x83t\x83g / GAME.PAK", "RunVer:3216A  CmpVer: 2  GrpBit:16  MskBit: 8")},
                      RuleCase{"absolute item path", kValid + "TYPE_00=NORM\nFILE_00=\\etc\\passwd\n", false, ""},
                      RuleCase{"item path with a drive", kValid + "TYPE_00=NORM\nFILE_00=C:\\x\n", false, ""},
                      RuleCase{"item path climbing out", kValid + "TYPE_00=NORM\nFILE_00=DATA\\..\\..\\x\n", false, ""},
                      RuleCase{"item path with dots inside a name", kValid + "TYPE_00=NORM\nFILE_00=a..b\\c.\n", true,
                               kEchoA}),
    testing::NameFromDescription());

// Taken straight, since a Windows profile reader already turns a stray lead
// byte and what follows it into another character.
TEST(IsSafeOutputName, ALeadByteWithoutItsTrailByteHidesNothing) {
  // In "\x83\\..\\x" the first 0x5C is a trail byte, the second a separator.
  const struct {
    const char* name;
    bool safe;
  } cases[] = {
      {"\x83/..", false}, {"\x83:x", false},       {"\x83\x7F", false}, {"\x83\x01", false},    {"a\x83/b", false},
      {"Game\x83", true}, {"\x83\x5C\x83t", true}, {"\x83\\..", true},  {"\x83\\..\\x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeOutputName(c.name), c.safe) << ::testing::PrintToString(c.name);
}

TEST(ReadSettings, TitleIsCutTo31Bytes) {
  auto outcome = ReadSettingsText(With("TITLESTR", std::string(40, 'T')));
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.header.title(), std::string(31, 'T'));
  EXPECT_EQ(outcome.header.TITLESTR[31], 0);
}

TEST(ReadSettings, ItemListEndsAtFirstEmptyKind) {
  std::string kcf = kValid;
  for (int i = 0; i < 5; ++i) kcf += FormatText("TYPE_%02d=NORMAL\nFILE_%02d=F%d\n", i, i, i);
  kcf += "FILE_05=orphan\nTYPE_06=NORM\nFILE_06=later\n";
  auto outcome = ReadSettingsText(kcf);
  ASSERT_TRUE(outcome.ok);
  ASSERT_EQ(outcome.settings.items.size(), 5u);
  EXPECT_EQ(outcome.settings.items[0].kind, "NORM");  // NORMAL is cut to four bytes
  EXPECT_EQ(outcome.settings.items[4].file, "F4");
}

TEST(ReadSettings, HundredItemsAtMost) {
  std::string kcf = kValid;
  for (int i = 0; i < 100; ++i) kcf += FormatText("TYPE_%02d=NORM\nFILE_%02d=F%d\n", i, i, i);
  auto outcome = ReadSettingsText(kcf);
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.settings.items.size(), 100u);
}

TEST(ReadSettings, ColKeysAndGrdat) {
  std::string all = kValid + "GRDAT=bg01.pdt\n";
  for (int i = 0; i <= 20; ++i) all += FormatText("COLKEY_%02d=bg%02d.pdt\n", i, i);
  auto outcome = ReadSettingsText(all);
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.settings.GRDAT, "BG01.PDT");
  EXPECT_EQ(outcome.settings.COLKEY[0], "bg00.pdt");  // as written
  EXPECT_EQ(outcome.settings.COLKEY[15], "bg15.pdt");

  auto gap = ReadSettingsText(kValid + "COLKEY_00=a\nCOLKEY_01=b\nCOLKEY_02=c\nCOLKEY_04=e\n");
  ASSERT_TRUE(gap.ok);
  EXPECT_EQ(gap.settings.COLKEY[2], "c");
  EXPECT_EQ(gap.settings.COLKEY[3], "");
  EXPECT_EQ(gap.settings.COLKEY[4], "");
}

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
  ConversionSettings settings;
  PackageHeader header = PackageHeader::WithMagic();
  StringConsole console;
  EXPECT_FALSE(ReadSettings("/nonexistent/x.kcf", settings, header, console));
  EXPECT_EQ(console.text(), "");
}

TEST(UpperAscii, RaisesOnlyAsciiLetters) {
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "ABC"},
      {"Ab-9_z", "AB-9_Z"},
      {"", ""},
      {"\x83\x63", "\x83\x43"},  // the trail byte is raised too: ツ becomes イ
      {"\x80\xff{`@[", "\x80\xff{`@["},
  };
  for (const auto& [in, expected] : cases) {
    std::string text = in;
    UpperAscii(text);
    EXPECT_EQ(text, expected);
  }
}

}  // namespace
}  // namespace keldor
