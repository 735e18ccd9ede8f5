// Settings text saved as UTF-8, with and without a byte-order mark (the
// broken rules and their reasons are rows of the table in settings_test.cpp).
#include <gtest/gtest.h>

#include "base/cp932.h"
#include "settings/settings.h"
#include "support/settings_text.h"

namespace keldor {
namespace {

using testing::ReadSettingsText;

constexpr char kLooksLikeUtf8[] =
    "  The settings file looks like UTF-8: save it as Shift-JIS, or as UTF-8 with a byte-order mark\n";
constexpr char kReadAsUtf8[] =
    "  The settings file is UTF-8 without a byte-order mark: it is read as UTF-8 and converted to Shift-JIS\n";
// ゲーム in UTF-8 and in Shift-JIS.
constexpr char kGameUtf8[] = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";
constexpr char kGameShiftJis[] = "\x83Q\x81[\x83\x80";

TEST(Utf8Settings, WithByteOrderMarkReadAsShiftJis) {
  // CRLF line ends and a comment that has no Shift-JIS form: the comment is never read.
  auto outcome = ReadSettingsText(std::string("\xEF\xBB\xBF; \xF0\x9F\x98\x80\r\n") +
                                  testing::SettingsHead(kGameUtf8, "GAME.PAK"));
  ASSERT_TRUE(outcome.ok) << outcome.diagnosis.reason;
  EXPECT_EQ(outcome.header.title(), kGameShiftJis);
  EXPECT_EQ(outcome.console.find(kLooksLikeUtf8), std::string::npos);
  EXPECT_NE(outcome.console.find(std::string("  ") + kGameShiftJis + " / GAME.PAK\n"), std::string::npos);
}

// Saved as "Unicode" (UTF-16 with its mark): read as Windows' profile
// functions read it, the same on every system.
TEST(Utf8Settings, Utf16WithMarkReadAsShiftJis) {
  const std::u16string text = u"\uFEFF" + Utf8ToUtf16(testing::SettingsHead(kGameUtf8, "GAME.PAK"));
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  auto outcome = ReadSettingsText(bytes);
  ASSERT_TRUE(outcome.ok) << outcome.diagnosis.reason;
  EXPECT_EQ(outcome.header.title(), kGameShiftJis);
}

// What Linux editors write, also after editing what `init` wrote: read as
// UTF-8, as with the mark, and said once.
TEST(Utf8Settings, WithoutMarkReadAsUtf8) {
  auto outcome = ReadSettingsText(testing::SettingsHead(kGameUtf8, "GAME.PAK"));
  ASSERT_TRUE(outcome.ok) << outcome.diagnosis.reason;
  EXPECT_TRUE(outcome.console.starts_with(kReadAsUtf8)) << outcome.console;
  EXPECT_EQ(outcome.header.title(), kGameShiftJis);
  EXPECT_EQ(outcome.console.find(kLooksLikeUtf8), std::string::npos);
}

TEST(Utf8Settings, ShiftJisFileHasNoWarning) {
  // 表 (0x95 0x5C) ends in a backslash byte, which no UTF-8 text has there.
  const std::string title = std::string(kGameShiftJis) + "\x95\x5C";
  auto outcome = ReadSettingsText(testing::SettingsHead(title, "GAME.PAK"));
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.console.find(kLooksLikeUtf8), std::string::npos);
  EXPECT_EQ(outcome.header.title(), title);
}

// Found by hand: a UTF-8 file with one stray byte (here 0x93, even in a
// comment) was read whole as Shift-JIS, its title turned into mojibake in
// the header and the output folder, with 0 problems. A stray byte in a
// comment is named and the file read as UTF-8; one in a key is refused.
TEST(Utf8Settings, AlmostUtf8IsNeverReadAsShiftJis) {
  auto in_comment = ReadSettingsText("; old note \x93\n" + testing::SettingsHead(kGameUtf8, "GAME.PAK"));
  ASSERT_TRUE(in_comment.ok) << in_comment.diagnosis.reason;
  EXPECT_TRUE(in_comment.console.starts_with(kReadAsUtf8)) << in_comment.console;
  EXPECT_EQ(in_comment.header.title(), kGameShiftJis);
  EXPECT_EQ(in_comment.diagnosis.warnings,
            std::vector<std::string>{"line 1 is a comment with bytes that are no UTF-8; it is passed over"});

  auto in_key = ReadSettingsText(testing::SettingsHead(kGameUtf8, "GAME\x93.PAK"));
  EXPECT_FALSE(in_key.ok);
  EXPECT_EQ(in_key.diagnosis.reason,
            "the file is UTF-8 but for line 3 (FILENAME), which holds bytes that are no UTF-8: save the file as UTF-8 "
            "or as Shift-JIS throughout");
}

// Lines the profile form reads past without a word: each is named by its
// line, a problem where the value read is not the one written, a warning
// where the line is only not read.
TEST(SettingsLines, NamedByTheirLine) {
  struct Row {
    std::string tail;  // after SettingsHead's six lines
    std::vector<std::string> problems;
    std::vector<std::string> warnings;
  };
  const Row rows[] = {
      {"TYPE_00=NORM\nFILE_00=GAMEEXE.INI\n", {}, {}},
      {"[KELDORSET]\nTYPE_00=NORM\nFILE_00=A\n",
       {},
       {"line 7: [KELDORSET] stands a second time: only the first section is read, so the 2 keys of this one are "
        "not"}},
      {"TYPE_100=NORM\nFILE_100=A\nCOLKEY_16=X.PDT\nTYPE_5=NORM\n",
       {},
       {"line 7: TYPE_100 is never read: the keys run from TYPE_00 to TYPE_99",
        "line 8: FILE_100 is never read: the keys run from FILE_00 to FILE_99",
        "line 9: COLKEY_16 is never read: the keys run from COLKEY_00 to COLKEY_15",
        "line 10: TYPE_5 is never read: the key is written TYPE_05"}},
      {std::string("TYPE_00=NORM\nFILE_00=GAMEEXE.INI\0XYZ\n", 37),
       {"line 8: the value of FILE_00 holds a NUL byte: only 'GAMEEXE.INI' before it is read"},
       {}},
      {"[other]\nRUNVERS=4294968909\n", {}, {}},
      {"TITLESTR=Again\n", {}, {"line 7: TITLESTR stands a second time (first on line 2); only the first is read"}},
  };
  for (const Row& row : rows) {
    auto outcome = ReadSettingsText(testing::SettingsHead() + row.tail);
    ASSERT_TRUE(outcome.ok) << row.tail << outcome.diagnosis.reason;
    EXPECT_EQ(outcome.diagnosis.problems, row.problems) << row.tail;
    EXPECT_EQ(outcome.diagnosis.warnings, row.warnings) << row.tail;
  }
  // The number as read, modulo 2^32, is 1613 and passes: the header would
  // hold a version nobody wrote.
  auto wrapped =
      ReadSettingsText("[KELDORSET]\nTITLESTR=T\nFILENAME=T.PAK\nRUNVERS=4294968909\nGRPBITS=16\nMSKBITS=8\n");
  ASSERT_TRUE(wrapped.ok);
  EXPECT_EQ(wrapped.diagnosis.problems,
            std::vector<std::string>{"line 4: RUNVERS 4294968909 is larger than 32 bits hold: it would be read as "
                                     "another number"});
}

}  // namespace
}  // namespace keldor
