// Settings text saved as UTF-8, with and without a byte-order mark (the
// broken rules and their reasons are rows of the table in settings_test.cpp).
#include <gtest/gtest.h>

#include "settings/settings.h"
#include "support/settings_text.h"

namespace keldor {
namespace {

using testing::ReadSettingsText;

constexpr char kLooksLikeUtf8[] =
    "  The settings file looks like UTF-8: save it as Shift-JIS, or as UTF-8 with a byte-order mark\n";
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

TEST(Utf8Settings, WithoutMarkWarnsAndReadsBytesAsTheyAre) {
  auto outcome = ReadSettingsText(testing::SettingsHead(kGameUtf8, "GAME.PAK"));
  ASSERT_TRUE(outcome.ok);
  EXPECT_TRUE(outcome.console.starts_with(kLooksLikeUtf8)) << outcome.console;
  EXPECT_EQ(outcome.header.title(), kGameUtf8);
}

TEST(Utf8Settings, ShiftJisFileHasNoWarning) {
  // 表 (0x95 0x5C) ends in a backslash byte, which no UTF-8 text has there.
  const std::string title = std::string(kGameShiftJis) + "\x95\x5C";
  auto outcome = ReadSettingsText(testing::SettingsHead(title, "GAME.PAK"));
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.console.find(kLooksLikeUtf8), std::string::npos);
  EXPECT_EQ(outcome.header.title(), title);
}

}  // namespace
}  // namespace keldor
