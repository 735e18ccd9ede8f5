// Names as Windows' file systems see them: one name in any case, one listing
// order, one wildcard rule; under Wine held against the system's own
// ordinal comparison for every character of code page 932.
#include "base/name_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/cp932.h"
#include "base/wildcard.h"

#ifdef _WIN32
#include "platform/windows/windows_api.h"
#endif

namespace keldor {
namespace {

// Text written as UTF-8 here, held in Shift-JIS as the settings hold it.
std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8).value(); }

TEST(NameCase, OneNameInEveryCaseCodePage932Holds) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"data.txt", "DATA.TXT", true},
      {"ａｂ", "ＡＢ", true},      // full-width Latin
      {"αβω", "ΑΒΩ", true},        // Greek
      {"жё", "ЖЁ", true},          // Cyrillic, ё outside the run а-я
      {"ⅰⅹ", "ⅠⅩ", true},          // small Roman numerals to capital ones
      {"ａ", "A", false},          // full-width is no ASCII letter
      {"ア", "ヂ", false},         // 0x8341 and 0x8361: a trail byte that is a letter is no letter
      {"ｱ", "ア", false},          // half-width kana is another character
      {"あ", "ア", false},         // hiragana is no lower case of katakana
      {"表.txt", "表.TXT", true},  // 0x5C as a trail byte
      {"〜", "～", true},          // one code, 0x8160
      {"ab", "abc", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameName(Sjis(c.a), Sjis(c.b)), c.same) << c.a << " " << c.b;
    EXPECT_EQ(SameName(Sjis(c.b), Sjis(c.a)), c.same) << c.b << " " << c.a;
  }
  // The NEC and IBM forms of ⅰ are two codes of one character: one name.
  EXPECT_TRUE(SameName("\xEE\xEF", "\xFA\x40"));
  EXPECT_TRUE(SameName("\xEE\xEF", Sjis("Ⅰ")));
  // Bytes that are no character are the same name only as themselves.
  EXPECT_TRUE(SameName("A\x81", "A\x81"));
  EXPECT_FALSE(SameName("A\x81", "A\x82"));
}

// The folder of the report whose packages differed from byte 209 on: NTFS
// compares the upper-cased UTF-16 units (あ U+3042 before Ａ U+FF21), where
// the bytes of Shift-JIS with ASCII letters raised put ～ and Ｚ (0x8279, its
// trail byte a "y" raised to "Y") before Ａ (0x8260).
TEST(NameCase, ListingOrderIsNtfsOrder) {
  std::vector<std::string> names;
  for (const char* name :
       {"Ａ.TXT", "あ.TXT", "ア.TXT", "Ｚ.TXT", "表.TXT", "～.TXT", "b.TXT", "_.TXT", "B.TXT", "ａ.TXT"}) {
    names.push_back(Sjis(name));
  }
  std::sort(names.begin(), names.end(), ListingLess);
  std::vector<std::string> expected;
  // b and B, Ａ and ａ differ only in case: by their bytes, upper case first.
  for (const char* name :
       {"B.TXT", "b.TXT", "_.TXT", "あ.TXT", "ア.TXT", "表.TXT", "Ａ.TXT", "ａ.TXT", "Ｚ.TXT", "～.TXT"}) {
    expected.push_back(Sjis(name));
  }
  EXPECT_EQ(names, expected);
}

TEST(MatchesWildcard, ByCharactersAsWindowsFoldsThem) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"ｂｇ*.PDT", "ＢＧ01.pdt", true}, {"?.TXT", "表.TXT", true},    // "?" takes a whole character
      {"??.TXT", "表.TXT", false},       {"*A.TXT", "ア.TXT", false},  // ア's trail byte is 0x41, "A"
      {"*.ＴＸＴ", "ア.ｔｘｔ", true},   {"ｱ*", "ア.TXT", false},     {"*.PDT", "X.PDTX", false}, {"Ⅰ*", "ⅰ.TXT", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesWildcard(Sjis(c.pattern), Sjis(c.name)), c.matches) << c.pattern << " " << c.name;
  }
}

#ifdef _WIN32

// Every character of code page 932, each once.
std::vector<char16_t> CharactersOfCodePage932() {
  std::vector<char16_t> characters;
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    if (auto character = Cp932CharacterOf(static_cast<uint16_t>(code))) characters.push_back(*character);
  }
  std::sort(characters.begin(), characters.end());
  characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
  return characters;
}

int OrdinalIgnoringCase(char16_t a, char16_t b) {
  const wchar_t wide_a = a, wide_b = b;
  return CompareStringOrdinal(&wide_a, 1, &wide_b, 1, TRUE);
}

// Sorted by our rule, every neighbour must stand to the next as the system
// has it: equal where we fold them to one, less where we order them so. The
// system's comparison orders by a key too, so agreeing on every neighbour is
// agreeing on every pair: the same names and the same order as Windows, for
// each of the code page's characters. (Wine's table agrees too.)
TEST(NameCase, EveryCharacterOfCodePage932AsWindowsComparesIt) {
  std::vector<char16_t> characters = CharactersOfCodePage932();
  ASSERT_EQ(characters.size(), 9402u);
  std::stable_sort(characters.begin(), characters.end(),
                   [](char16_t a, char16_t b) { return UpperNameUnit(a) < UpperNameUnit(b); });
  size_t folded = 0;
  for (size_t i = 0; i + 1 < characters.size(); ++i) {
    const char16_t a = characters[i], b = characters[i + 1];
    const bool same = UpperNameUnit(a) == UpperNameUnit(b);
    folded += same;
    EXPECT_EQ(OrdinalIgnoringCase(a, b), same ? CSTR_EQUAL : CSTR_LESS_THAN)
        << std::hex << "U+" << static_cast<unsigned>(a) << " and U+" << static_cast<unsigned>(b);
  }
  EXPECT_EQ(folded, 119u);  // the pairs of the table
}

TEST(NameCase, ListingOrderAsWindowsComparesNames) {
  std::vector<std::u16string> names;
  for (const char* name :
       {"Ａ.TXT", "あ.TXT", "ア.TXT", "Ｚ.TXT", "表.TXT", "～.TXT", "b.TXT", "_.TXT", "ｚ.txt", "ⅰ.TXT", "Ⅱ.TXT"}) {
    names.push_back(Utf8ToUtf16(name));
  }
  for (const std::u16string& a : names) {
    for (const std::u16string& b : names) {
      const std::string sjis_a = Utf16ToCp932(a).value(), sjis_b = Utf16ToCp932(b).value();
      const std::wstring wide_a(a.begin(), a.end()), wide_b(b.begin(), b.end());
      const int system = CompareStringOrdinal(wide_a.c_str(), static_cast<int>(wide_a.size()), wide_b.c_str(),
                                              static_cast<int>(wide_b.size()), TRUE);
      const auto ours = ListingKeyOf(sjis_a).upper <=> ListingKeyOf(sjis_b).upper;
      EXPECT_EQ(system, ours < 0   ? CSTR_LESS_THAN
                        : ours > 0 ? CSTR_GREATER_THAN
                                   : CSTR_EQUAL)
          << Utf16ToUtf8(a) << " " << Utf16ToUtf8(b);
    }
  }
}

#endif

}  // namespace
}  // namespace keldor
