// What the settings reader says besides its result: the broken rule by key,
// and the handling of settings text saved as UTF-8.
#include <gtest/gtest.h>

#include "base/cp932.h"
#include "settings/settings.h"
#include "support/settings_text.h"

namespace keldor {
namespace {

const std::string kHead = testing::SettingsHead("Game", "GAME.PAK");

using testing::ReadSettingsText;

// The head with one line replaced (by its key) or added.
std::string With(const std::string& key, const std::string& line) {
  std::string text = kHead;
  const size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return text + line + "\n";
  const size_t end = text.find('\n', at + 1);
  return text.replace(at + 1, end - at - 1, line);
}

struct ReasonCase {
  const char* name;
  std::string kcf;
  std::string reason;
};

void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }

class SettingsReason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(SettingsReason, NamesKeyAndRule) {
  auto outcome = ReadSettingsText(GetParam().kcf);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.diagnosis.reason, GetParam().reason);
}

const std::string kFiveItems =
    "TYPE_00=NORM\nFILE_00=A\nTYPE_01=NORM\nFILE_01=B\nTYPE_02=NORM\nFILE_02=C\n"
    "TYPE_03=NORM\nFILE_03=D\nTYPE_04=NORM\nFILE_04=E\n";

const ReasonCase kReasonCases[] = {
    {"NoSection", "[KELDOR]\nTITLESTR=Game\n", "the file has no section [KELDORSET]"},
    {"TitleMissing", With("TITLESTR", "TITLESTR="), "TITLESTR is missing or empty"},
    {"TitleParentFolder", With("TITLESTR", "TITLESTR=.."), "TITLESTR is '..', which names no folder of its own"},
    {"TitleWithSeparator", With("TITLESTR", "TITLESTR=a/b"),
     "TITLESTR contains '/', which would leave the output folder"},
    {"TitleWithControlByte", With("TITLESTR", "TITLESTR=a\x01z"), "TITLESTR contains the control byte 0x01"},
    {"FileNameMissing", With("FILENAME", "FILENAME="), "FILENAME is missing or empty"},
    {"FileNameWithDrive", With("FILENAME", "FILENAME=C:GAME.PAK"),
     "FILENAME contains ':', which would leave the output folder"},
    {"FileNameOfTheTemporaryStore", With("FILENAME", "FILENAME=TMP.DAT"),
     "FILENAME TMP.DAT is the name of the temporary store"},
    {"RunversAbove", With("RUNVERS", "RUNVERS=1715"), "RUNVERS 1715 is out of range 1600-1714"},
    {"RunversBelow", With("RUNVERS", "RUNVERS=1599"), "RUNVERS 1599 is out of range 1600-1714"},
    {"GrpbitsMissing", With("GRPBITS", "GRPBITS="), "GRPBITS 0 is not 8 or 16"},
    {"Mskbits3", With("MSKBITS", "MSKBITS=3"), "MSKBITS 3 is not 1, 2, 4 or 8"},
    {"ItemWithoutFile", kHead + kFiveItems + "TYPE_05=NORM\n", "FILE_05 is empty but TYPE_05 is NORM"},
    {"ItemOutsideTheGame", With("TYPE_00", "TYPE_00=NORM\nFILE_00=DATA\\..\\..\\SECRET"), "FILE_00 contains '..'"},
    {"ItemFromTheRoot", With("TYPE_00", "TYPE_00=NORM\nFILE_00=\\DATA\\X"),
     "FILE_00 starts with a separator: it must be relative to the game folder"},
    {"ItemOnADrive", With("TYPE_00", "TYPE_00=NORM\nFILE_00=C:DATA"),
     "FILE_00 names a drive: it must be relative to the game folder"},
    {"Utf8CharacterWithoutShiftJisForm", "\xEF\xBB\xBF" + With("TITLESTR", "TITLESTR=Game \xF0\x9F\x98\x80"),
     "TITLESTR contains a character that has no Shift-JIS form"},
};

INSTANTIATE_TEST_SUITE_P(Rules, SettingsReason, ::testing::ValuesIn(kReasonCases),
                         [](const ::testing::TestParamInfo<ReasonCase>& row) { return row.param.name; });

constexpr char kLooksLikeUtf8[] =
    "  The settings file looks like UTF-8: save it as Shift-JIS, or as UTF-8 with a byte-order mark\n";
// ゲーム in UTF-8 and in Shift-JIS.
constexpr char kGameUtf8[] = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";
constexpr char kGameShiftJis[] = "\x83Q\x81[\x83\x80";

TEST(Utf8Settings, WithByteOrderMarkReadAsShiftJis) {
  // CRLF line ends and a comment that has no Shift-JIS form: the comment is never read.
  auto outcome = ReadSettingsText(std::string("\xEF\xBB\xBF; \xF0\x9F\x98\x80\r\n") +
                                  With("TITLESTR", std::string("TITLESTR=") + kGameUtf8));
  ASSERT_TRUE(outcome.ok) << outcome.diagnosis.reason;
  EXPECT_EQ(outcome.header.title(), kGameShiftJis);
  EXPECT_EQ(outcome.console.find(kLooksLikeUtf8), std::string::npos);
  EXPECT_NE(outcome.console.find(std::string("  ") + kGameShiftJis + " / GAME.PAK\n"), std::string::npos);
}

// Saved as "Unicode" (UTF-16 with its mark): read as Windows' profile
// functions read it, the same on every system.
TEST(Utf8Settings, Utf16WithMarkReadAsShiftJis) {
  const std::u16string text = u"\uFEFF" + Utf8ToUtf16(With("TITLESTR", std::string("TITLESTR=") + kGameUtf8));
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  auto outcome = ReadSettingsText(bytes);
  ASSERT_TRUE(outcome.ok) << outcome.diagnosis.reason;
  EXPECT_EQ(outcome.header.title(), kGameShiftJis);
}

TEST(Utf8Settings, WithoutMarkWarnsAndReadsBytesAsTheyAre) {
  auto outcome = ReadSettingsText(With("TITLESTR", std::string("TITLESTR=") + kGameUtf8));
  ASSERT_TRUE(outcome.ok);
  EXPECT_TRUE(outcome.console.starts_with(kLooksLikeUtf8)) << outcome.console;
  EXPECT_EQ(outcome.header.title(), kGameUtf8);
}

TEST(Utf8Settings, ShiftJisFileHasNoWarning) {
  // 表 (0x95 0x5C) ends in a backslash byte, which no UTF-8 text has there.
  const std::string title = std::string(kGameShiftJis) + "\x95\x5C";
  auto outcome = ReadSettingsText(With("TITLESTR", "TITLESTR=" + title));
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.console.find(kLooksLikeUtf8), std::string::npos);
  EXPECT_EQ(outcome.header.title(), title);
}

}  // namespace
}  // namespace keldor
