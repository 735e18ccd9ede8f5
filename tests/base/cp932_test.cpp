// Our code page 932 table, both ways, and the text conversions over it.
#include "base/cp932.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "base/shift_jis.h"

#ifdef _WIN32
#include "platform/windows/windows_api.h"
#endif

namespace keldor {
namespace {

std::string Bytes(uint16_t code) {
  std::string bytes;
  if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  return bytes;
}

// The rows where one character has two or three codes: going back takes the
// one Windows writes.
bool IsSecondForm(uint16_t code) {
  const unsigned lead = code >> 8;
  return lead == 0x87 || lead == 0xED || lead == 0xEE || lead >= 0xFA;
}

// Every code of the table decodes to a character that encodes back to a code
// of that same character; outside the rows with second forms, to itself.
TEST(Cp932Table, EveryCodeRoundTrips) {
  size_t double_byte = 0, single_byte = 0;
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const auto character = Cp932CharacterOf(static_cast<uint16_t>(code));
    if (!character) continue;
    (code > 0xFF ? double_byte : single_byte) += 1;
    const auto back = Cp932CodeOf(*character);
    ASSERT_TRUE(back.has_value()) << std::hex << code;
    EXPECT_EQ(Cp932CharacterOf(*back), character) << std::hex << code;
    if (!IsSecondForm(static_cast<uint16_t>(code))) {
      EXPECT_EQ(*back, code) << std::hex << code;
    }
    // Through the text conversions too: UTF-16 for Windows, UTF-8 (where the
    // five bytes without a Shift-JIS character stay bytes) for POSIX.
    EXPECT_EQ(Utf16ToCp932(Cp932ToUtf16(Bytes(*back))), Bytes(*back)) << std::hex << code;
    if (*back > 0xFF || *character < 0x80 || *character >= 0xFF61) {
      EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(Bytes(*back))), Bytes(*back)) << std::hex << code;
    }
  }
  // 7724 listed double-byte codes and 1880 user-defined ones; ASCII, the
  // half-width katakana and the five bytes Windows gives a character.
  EXPECT_EQ(double_byte, 7724u + 1880u);
  EXPECT_EQ(single_byte, 128u + 63u + 5u);
}

TEST(Cp932Table, ManyCharactersToOneCode) {
  const std::pair<char32_t, uint16_t> rows[] = {
      {U'\u301C', 0x8160}, {U'\uFF5E', 0x8160},  // 〜 ～
      {U'\u2016', 0x8161}, {U'\u2225', 0x8161},  // ‖ ∥
      {U'\u2212', 0x817C}, {U'\uFF0D', 0x817C},  // − －
      {U'\u2014', 0x815C}, {U'\u2015', 0x815C},  // — ―
      {U'\u00A2', 0x8191}, {U'\uFFE0', 0x8191},  // ¢ ￠
      {U'\u00A3', 0x8192}, {U'\uFFE1', 0x8192},  // £ ￡
      {U'\u00AC', 0x81CA}, {U'\uFFE2', 0x81CA},  // ¬ ￢
      {U'\u00A6', 0xFA55}, {U'\uFFE4', 0xFA55},  // ¦ ￤
  };
  for (const auto& [code_point, code] : rows) {
    EXPECT_EQ(Cp932CodeOf(code_point), code) << std::hex << static_cast<uint32_t>(code_point);
  }
  // Decoding keeps Windows' characters.
  EXPECT_EQ(Cp932CharacterOf(0x8160), u'\uFF5E');
  EXPECT_EQ(Cp932CharacterOf(0x815C), u'\u2015');
  // No look-alikes: the yen sign and the overline are no ASCII bytes.
  EXPECT_EQ(Cp932CodeOf(U'\u00A5'), std::nullopt);
  EXPECT_EQ(Cp932CodeOf(U'\u203E'), std::nullopt);
  EXPECT_EQ(Cp932CodeOf(U'\U0001F600'), std::nullopt);
}

// The NEC special characters (row 13), the NEC-selected IBM extensions
// (0xED-0xEE) and the IBM extensions (0xFA-0xFC): plain Shift-JIS has none
// of them; several stand twice, and Windows writes one form.
TEST(Cp932Table, NecAndIbmRows) {
  struct Row {
    uint16_t code;
    char16_t character;
    uint16_t written_as;
  };
  const Row rows[] = {
      {0x8740, u'\u2460', 0x8740},                               // ①, NEC row 13 only
      {0x8754, u'\u2160', 0x8754},                               // Ⅰ, NEC row 13 before IBM's 0xFA4A
      {0xFA4A, u'\u2160', 0x8754}, {0x8782, u'\u2116', 0x8782},  // №, NEC row 13 before IBM's 0xFA59
      {0x8790, u'\u2252', 0x81E0},                               // ≒, JIS row 2 before NEC row 13
      {0x879A, u'\u2235', 0x81E6},                               // ∵, JIS before NEC and IBM (0xFA5B)
      {0xFA5B, u'\u2235', 0x81E6}, {0xEEF9, u'\uFFE2', 0x81CA},  // ￢, JIS before NEC-selected and IBM
      {0xED40, u'\u7E8A', 0xFA5C},                               // 纊, IBM before NEC-selected IBM
      {0xEEEF, u'\u2170', 0xFA40},                               // ⅰ
      {0xEEFA, u'\uFFE4', 0xFA55},                               // ￤
      {0xFC4B, u'\u9ED1', 0xFC4B},                               // 黑, the last code
      {0xF040, u'\uE000', 0xF040},                               // the user-defined rows
      {0xF9FC, u'\uE757', 0xF9FC},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Cp932CharacterOf(row.code), row.character) << std::hex << row.code;
    EXPECT_EQ(Cp932CodeOf(row.character), row.written_as) << std::hex << row.code;
  }
  for (int none : {0x8540, 0x86FC, 0xEB40, 0xEF40, 0xFC4C, 0x81AD, 0x813F, 0x817F}) {
    EXPECT_EQ(Cp932CharacterOf(static_cast<uint16_t>(none)), std::nullopt) << std::hex << none;
  }
}

TEST(Cp932Table, SingleBytes) {
  EXPECT_EQ(Cp932CharacterOf('\\'), u'\\');
  EXPECT_EQ(Cp932CharacterOf('~'), u'~');
  EXPECT_EQ(Cp932CharacterOf(0xA1), u'\uFF61');
  EXPECT_EQ(Cp932CharacterOf(0xDF), u'\uFF9F');
  // No Shift-JIS character; Windows' private ones, both ways.
  const std::pair<uint16_t, char16_t> windows[] = {
      {0x80, u'\u0080'}, {0xA0, u'\uF8F0'}, {0xFD, u'\uF8F1'}, {0xFE, u'\uF8F2'}, {0xFF, u'\uF8F3'}};
  for (const auto& [byte, character] : windows) {
    EXPECT_EQ(Cp932CharacterOf(byte), character);
    EXPECT_EQ(Cp932CodeOf(character), byte);
  }
  // A lead byte alone is no character.
  EXPECT_EQ(Cp932CharacterOf(0x81), std::nullopt);
}

// The same on every platform, also on the characters where CP932 differs
// from plain Shift-JIS and on bytes that are no character at all.
TEST(Cp932ToUtf8, SameOnEveryPlatform) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"\x95\xCF\x8A\xB7", "\xE5\xA4\x89\xE6\x8F\x9B"},  // 変換
      {"\xB1\xDD", "\xEF\xBD\xB1\xEF\xBE\x9D"},          // ｱﾝ, half-width
      {"\x81\x5F", "\xEF\xBC\xBC"},                      // ＼ (U+FF3C, not U+005C)
      {"\x81\x60", "\xEF\xBD\x9E"},                      // ～ (U+FF5E, not U+301C)
      {"\x87\x40", "\xE2\x91\xA0"},                      // ①, an NEC special character
      {"\xED\x40", "\xE7\xBA\x8A"},                      // 纊, NEC-selected IBM extension
      {"\x80", "\x80"},                                  // no character: kept
      {"\xA0\xFD\xFE\xFF", "\xA0\xFD\xFE\xFF"},          // no characters: kept
      {"a\x81\x20z", "a\x81 z"},                         // a lead byte without its trail
      {"end\x82", "end\x82"},                            // a lead byte cut at the end
  };
  for (const auto& [cp932, utf8] : cases) EXPECT_EQ(Cp932ToUtf8(cp932), utf8) << cp932;
}

// Names for the WebAssembly file system, which decodes a stray byte by hand
// (the bytes 80 80 80 6E read as "."): the node form wrote an entry named as
// the first row to "/E". Every byte sequence comes out as UTF-8, and no
// byte of a code without a character comes out on its own.
TEST(Cp932ToWellFormedUtf8, EveryInputGivesUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x80\x80\x80n\x80\x80\x80n\x80\x80\x80oE",
       "\xC2\x80\xC2\x80\xC2\x80n\xC2\x80\xC2\x80\xC2\x80n\xC2\x80\xC2\x80\xC2\x80oE"},
      {"\x95\xCF\x83\x5C", "\xE5\xA4\x89\xE3\x82\xBD"},  // 変ソ
      {"\x81", "\xEF\xBF\xBD"},                          // a lead byte cut at the end
      {"\x85\x5Cx", "\xEF\xBF\xBDx"},                    // unassigned, trail 0x5C: one character
      {"a\x81\x20z", "a\xEF\xBF\xBD z"},                 // a lead byte without its trail
  };
  for (const auto& [cp932, utf8] : cases) EXPECT_EQ(Cp932ToWellFormedUtf8(cp932), utf8) << cp932;
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second : {0x00u, 0x2Eu, 0x2Fu, 0x5Cu, 0x80u, 0xFFu}) {
      const std::string bytes{static_cast<char>(first), static_cast<char>(second)};
      EXPECT_TRUE(IsUtf8(Cp932ToWellFormedUtf8(bytes))) << first << " " << second;
    }
  }
}

TEST(Utf8ToCp932, NoneForTextWithoutAForm) {
  EXPECT_EQ(Utf8ToCp932("a\xE3\x80\x9C"
                        "b.TXT"),
            "a\x81\x60"
            "b.TXT");                                    // a〜b
  EXPECT_EQ(Utf8ToCp932("\xE3\x82\xBD"), "\x83\x5C");    // ソ
  EXPECT_EQ(Utf8ToCp932("caf\xC3\xA9"), std::nullopt);   // é
  EXPECT_EQ(Utf8ToCp932("\x83\x5C"), std::nullopt);      // no UTF-8
  EXPECT_EQ(Utf8ToCp932("\xC0\xAF"), std::nullopt);      // an overlong "/"
  EXPECT_EQ(Utf8ToCp932("\xED\xA0\x80"), std::nullopt);  // a surrogate
  EXPECT_EQ(Utf8ToCp932Shown("caf\xC3\xA9\xF0\x9F\x98\x80\xFF\xE3\x82\xBD"), "caf<U+00E9><U+1F600><FF>\x83\x5C");
  EXPECT_EQ(ShiftJisFormOfName("\x83\x5C.TXT"), "\x83\x5C.TXT");  // no UTF-8: Shift-JIS already
  EXPECT_EQ(ShiftJisFormOfName("caf\xC3\xA9"), std::nullopt);
}

TEST(Utf16, BothWaysAndWithShiftJis) {
  const std::string utf8 = "a\xE3\x82\xBD\xF0\x9F\x98\x80";  // aソ😀
  const std::u16string utf16 = u"a\u30BD\U0001F600";
  EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
  EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
  EXPECT_EQ(Utf8ToUtf16("x\xFFy"), u"x\uFFFDy");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");

  // ソナタ表: two trail bytes 0x5C, and the bytes Windows gives private characters.
  EXPECT_EQ(Cp932ToUtf16("\x83\x5C\x83\x69\x83\x5E\x95\x5C\xA0"), u"\u30BD\u30CA\u30BF\u8868\uF8F0");
  EXPECT_EQ(Cp932ToUtf16("a\x81"), u"a\uFFFD");
  EXPECT_EQ(Utf16ToCp932(u"\u30BD\u301C\uF8F0"), "\x83\x5C\x81\x60\xA0");
  EXPECT_EQ(Utf16ToCp932(u"\u00E9"), std::nullopt);
}

// Windows names held in Shift-JIS: what has a code keeps it (ソ's trail byte
// 0x5C too, so the game's path rules hold), the rest is carried and comes
// back whole.
TEST(Cp932Carried, KeepsEveryNameWhole) {
  const std::u16string name = u"C:\\Zo\u00EB\\\u30BD\U0001F600\uF8F0\u301C";
  const std::string held = Utf16ToCp932Carried(name);
  EXPECT_EQ(held.substr(0, 5), "C:\\Zo");
  EXPECT_NE(held.find("\\\x83\x5C"), std::string::npos);
  EXPECT_EQ(held.substr(held.size() - 3), "\xA0\x81\x60");
  EXPECT_EQ(Cp932CarriedToUtf16(held), u"C:\\Zo\u00EB\\\u30BD\U0001F600\uF8F0\uFF5E");
  EXPECT_TRUE(HasCarriedCharacters(held));
  EXPECT_EQ(ShowCarriedCharacters(held), "C:\\Zo<U+00EB>\\\x83\x5C<U+1F600>\xA0\x81\x60");
  EXPECT_EQ(ShowCarriedCharacters(held, '?'), "C:\\Zo?\\\x83\x5C?\xA0\x81\x60");
  EXPECT_FALSE(HasCarriedCharacters("\x83\x5C\\a.TXT"));
  // A carried form cut short is an unassigned code: one character, so that
  // its trail byte cannot become a separator (0x5C) on the way to Windows.
  EXPECT_EQ(Cp932CarriedToUtf16("\x85\x80"), u"\uFFFD");
  EXPECT_EQ(Cp932CarriedToUtf16("\x85\x5C\x85"), u"\uFFFD\uFFFD");
  // A carried form of a character that has a code is no carried form: "\"
  // written so would become a separator.
  EXPECT_EQ(Cp932CarriedToUtf16("\x85\x80\x86\x80\x86\x81\x86\x9C"), u"\uFFFD\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(Cp932CarriedToUtf16("\x85\x80\x86\x80\x86\x80\x86\xAF"), u"\uFFFD\uFFFD\uFFFD\uFFFD");
}

#ifdef _WIN32
// The system's own code page 932 must agree with the table on every code and
// every character that has one (our extra many-to-one forms aside: Windows
// gives those only as a best fit).
TEST(Cp932Table, SameAsTheSystemsCodePage) {
  for (uint32_t code = 1; code <= 0xFFFF; ++code) {
    const std::string bytes = Bytes(static_cast<uint16_t>(code));
    if (code > 0xFF && CharacterLength(bytes, 0) != 2) continue;
    wchar_t wide[2] = {};
    const int length =
        MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide, 2);
    const auto ours = Cp932CharacterOf(static_cast<uint16_t>(code));
    // Windows gives 0xA0 and 0xFD-0xFF the characters U+F8F0-U+F8F3; Wine
    // (8.0) gives them none.
    const bool none_under_wine = code == 0xA0 || (code >= 0xFD && code <= 0xFF);
    if (length != 1 && none_under_wine) continue;
    if ((length == 1) != ours.has_value()) {
      ADD_FAILURE() << "only one side decodes " << std::hex << code;
    } else if (ours) {
      EXPECT_EQ(static_cast<char16_t>(wide[0]), *ours) << std::hex << code;
    }
  }
  for (uint32_t code_point = 1; code_point <= 0xFFFF; ++code_point) {
    if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
    const wchar_t wide = static_cast<wchar_t>(code_point);
    char bytes[2] = {};
    BOOL defaulted = FALSE;
    const int length = WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 2, nullptr, &defaulted);
    const auto ours = Cp932CodeOf(code_point);
    if (length <= 0 || defaulted) {
      if (ours && Cp932CharacterOf(*ours) == static_cast<char16_t>(code_point))
        ADD_FAILURE() << "Windows lacks U+" << std::hex << code_point;
      continue;
    }
    EXPECT_EQ(ours.has_value() ? Bytes(*ours) : std::string(), std::string(bytes, static_cast<size_t>(length)))
        << "U+" << std::hex << code_point;
  }
}
#endif

}  // namespace
}  // namespace keldor
