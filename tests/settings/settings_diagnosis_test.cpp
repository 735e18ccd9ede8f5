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

}  // namespace
}  // namespace keldor
