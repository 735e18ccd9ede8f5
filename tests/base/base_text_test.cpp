// The base text rules every layer shares: where a Shift-JIS character ends,
// where a cut may fall, ASCII case, and what keeps a name in its folder.
#include <gtest/gtest.h>

#include <string>

#include "base/ascii_case.h"
#include "base/file_names.h"
#include "base/name_case.h"
#include "base/shift_jis.h"
#include "init/game_identity.h"

namespace keldor {
namespace {

// ソ in CP932: a lead byte and the trail byte 0x5C.
constexpr char kSo[] = "\x83\x5C";

// Each cut rule once took any byte after a lead byte as its trail byte, so a
// stray lead byte swallowed the separator or letter behind it.
TEST(ShiftJisCuts, ACharacterIsALeadByteWithAValidTrailByte) {
  struct Case {
    std::string text;
    size_t kept;
    bool cuts;
    std::string start;  // CutOnCharacter(text, kept)
  };
  const Case cases[] = {
      {"ABC", 2, false, "AB"},
      {std::string("A") + kSo, 2, true, "A"},
      {std::string("A") + kSo, 3, false, std::string("A") + kSo},
      {"A\x83/B", 2, false, "A\x83"},  // 0x83 before "/" is a byte of its own
      {"A\x83\x0A", 2, false, "A\x83"},
      {"\x83", 1, false, "\x83"},  // a lead byte at the end stands alone
      {"AB", 5, false, "AB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutsCharacter(c.text, c.kept), c.cuts) << ::testing::PrintToString(c.text) << " at " << c.kept;
    EXPECT_EQ(CutOnCharacter(c.text, c.kept), c.start) << ::testing::PrintToString(c.text) << " at " << c.kept;
  }
}

TEST(AsciiCase, OnlyTheLettersAToZChange) {
  EXPECT_TRUE(EqualsIgnoringAsciiCase("tmp.dat", "TMP.DAT"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("tmp.dat", "TMP.DA"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{"));  // 0x5B and 0x7B differ by 0x20 but are no letters
  EXPECT_EQ(UpperAsciiCopy("a\x83"
                           "a{z"),
            "A\x83"
            "A{Z");  // a trail byte that is a letter is raised too
  EXPECT_TRUE(ListingLess("a.txt", "B.TXT"));
  EXPECT_TRUE(ListingLess("A.TXT", "a.txt"));  // equal but for case: by bytes, so the order is fixed
  EXPECT_FALSE(ListingLess("a.txt", "A.TXT"));
}

TEST(FileNames, OnlyAByteOfItsOwnLeavesTheFolder) {
  struct Case {
    std::string name;
    size_t escape;  // FirstFolderEscape
  };
  const Case cases[] = {
      {"GAME", std::string_view::npos},
      {std::string(kSo) + "X", std::string_view::npos},  // 0x5C as a trail byte
      {"\x83/..", 1},
      {"\x83:x", 1},
      {"A\\B", 1},
      {"A\tB", 1},
      {"A\x7F", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstFolderEscape(c.name), c.escape) << ::testing::PrintToString(c.name);
    EXPECT_EQ(IsSafeOutputName(c.name), c.escape == std::string_view::npos) << ::testing::PrintToString(c.name);
  }
  EXPECT_FALSE(IsSafeOutputName("."));
  EXPECT_FALSE(IsSafeOutputName(".."));
  EXPECT_TRUE(IsSafeOutputName("..."));
}

// init's title took the byte after a stray lead byte as part of a character,
// so a caption "\x83/x" became a TITLESTR the settings check then refused.
TEST(FileNames, InitTitlesAreSafeOutputNames) {
  struct Case {
    std::string caption;
    std::string title;
  };
  const Case cases[] = {
      {"Game: Two", "Game_ Two"},
      {"\x83/x", "\x83_x"},
      {std::string("A") + kSo + "B", std::string("A") + kSo + "B"},
      {std::string(30, 'A') + kSo, std::string(30, 'A')},  // not cut inside the character
  };
  for (const Case& c : cases) {
    const ChosenName chosen = ChooseTitle(c.caption, "folder");
    EXPECT_EQ(chosen.value, c.title) << ::testing::PrintToString(c.caption);
    EXPECT_TRUE(IsSafeOutputName(chosen.value)) << ::testing::PrintToString(c.caption);
  }
}

}  // namespace
}  // namespace keldor
