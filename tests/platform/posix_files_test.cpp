// How paths written for Windows find their files on a POSIX file system.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/shift_jis.h"
#include "base/wildcard.h"
#include "platform/chosen_paths.h"
#include "platform/directory_scan.h"
#include "platform/folders.h"
#include "platform/game_paths.h"
#include "support/temp_folder.h"

#ifndef _WIN32

namespace keldor {
namespace {

using testing::TempFolder;

// ソフト in CP932: its first character ends in 0x5C, the Windows separator.
constexpr char kSoftCp932[] = "\x83\x5C\x83t\x83g";
constexpr char kSoftUtf8[] = "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88";
// 表 (another 0x5C trail byte), as CP932 and as UTF-8.
constexpr char kTableCp932[] = "\x95\x5C";
constexpr char kTableUtf8[] = "\xE8\xA1\xA8";

TEST(ResolveExistingPath, WindowsPathsFindTheirFiles) {
  TempFolder temp;
  temp.Write("Data/Sub/File.Txt", "x");
  temp.Write("Data/exact.txt", "lower");
  temp.Write("Data/EXACT.TXT", "upper");
  temp.Write(std::string(kTableUtf8) + "/a.txt", "utf8");
  temp.Write(std::string(kSoftCp932) + "/b.txt", "cp932");
  // What the path of ソフト\B.TXT would name if its 0x5C trail byte were taken
  // for a separator.
  temp.Write("\x83/\x83t\x83g/B.TXT", "decoy");

  const std::pair<std::string, std::string> found[] = {
      {"DATA\\SUB\\FILE.TXT", "Data/Sub/File.Txt"},
      {"data/sub\\file.txt", "Data/Sub/File.Txt"},
      {"Data\\exact.txt", "Data/exact.txt"},  // an exact match wins
      {"Data\\EXACT.TXT", "Data/EXACT.TXT"},
      {std::string(kTableCp932) + "\\A.TXT", std::string(kTableUtf8) + "/a.txt"},
      {std::string(kSoftCp932) + "\\B.TXT", std::string(kSoftCp932) + "/b.txt"},
      {"DATA\\SUB\\", "Data/Sub/"},
  };
  for (const auto& [windows_path, on_disk] : found) {
    EXPECT_EQ(ResolveExistingPath(temp.path() + windows_path), temp.path() + on_disk) << windows_path;
  }
  EXPECT_FALSE(ResolveExistingPath(temp.path() + "DATA\\NONE.TXT"));
  EXPECT_FALSE(ResolveExistingPath(temp.path() + "DATA\\SUB\\FILE.TXT\\"));  // a file is no folder
  EXPECT_FALSE(OpenInputFile(temp.path() + "DATA\\SUB"));                    // nor a folder a file
}

TEST(ListDirectory, NamesInAFixedOrderWithoutFolders) {
  TempFolder temp;
  // b and B, ａ and Ａ: names that differ only in case, which Windows never
  // holds side by side, by their bytes.
  for (const char* name : {"b.pdt", "A.PDT", "a_.pdt", "C.pdt", ".hidden.pdt", "x.txt", "B.pdt", "ａ.pdt", "Ａ.pdt"}) {
    temp.Write(name, "x");
  }
  temp.Write("folder.pdt/inside.pdt", "x");
  temp.Write(std::string(kSoftUtf8) + ".pdt", "x");

  auto listing = ListDirectory(temp.path() + "*.PDT");
  ASSERT_TRUE(listing);
  std::vector<std::string> names;
  while (auto entry = listing->Next()) names.push_back(entry->name);
  // NTFS's order (ソ U+30BD before Ａ U+FF21); a UTF-8 name is given in its
  // CP932 form.
  EXPECT_EQ(names, (std::vector<std::string>{".hidden.pdt", "A.PDT", "a_.pdt", "B.pdt", "b.pdt", "C.pdt",
                                             std::string(kSoftCp932) + ".pdt", "\x82\x60.pdt", "\x82\x81.pdt"}));
  EXPECT_TRUE(OpenInputFile(temp.path() + kSoftCp932 + ".pdt"));
  EXPECT_FALSE(ListDirectory(temp.path() + "*.none"));
  EXPECT_FALSE(ListDirectory(temp.path() + "missing\\*.*"));
}

TEST(MatchesWildcard, DosPatterns) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.PDT", "bg01.pdt", true},    {"*.PDT", "bg01.pdtx", false}, {"BG??.PDT", "bg01.pdt", true},
      {"BG??.PDT", "bg1.pdt", false}, {"*", "anything", true},       {"*.*", "noext", true},
      {"A*B*C", "aXbYc", true},       {"A*B*C", "aXbYcd", false},    {"SE*.*", "SE", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(SplitPathComponents, TrailBytesAreNoSeparators) {
  const std::string path = std::string(kSoftCp932) + "\\DATA//X.TXT";
  auto parts = SplitPathComponents(path);
  EXPECT_EQ(parts, (std::vector<std::string_view>{kSoftCp932, "DATA", "X.TXT"}));
}

TEST(LastSeparator, TrailBytesAreNoSeparators) {
  EXPECT_EQ(LastSeparator(std::string("TEXT\\") + kSoftCp932), 4u);
  EXPECT_EQ(LastSeparator(kTableCp932), std::string_view::npos);
  EXPECT_EQ(LastSeparator("a/b\\c"), 3u);
  // A lead byte before a real separator is a byte of its own.
  EXPECT_EQ(LastSeparator("A\x83/B"), 2u);
}

// "link/.." is the folder above the link's target, for the system and so for
// us: the folder that is created must be the folder that is then used.
TEST(AbsoluteFolderPath, DotDotAfterALinkIsTheFolderAboveItsTarget) {
  TempFolder temp;
  std::filesystem::create_directories(temp.path() + "real/inner");
  std::filesystem::create_directory_symlink(temp.path() + "real/inner", temp.path() + "link");

  EXPECT_EQ(AbsoluteFolderPath(temp.path() + "link/.."), temp.path() + "real/");
  ASSERT_TRUE(CreateFolders(temp.path() + "link/../newout"));
  EXPECT_EQ(AbsoluteFolderPath(temp.path() + "link/../newout"), temp.path() + "real/newout/");
  // Paths without links keep the form they were given in.
  EXPECT_EQ(AbsoluteFolderPath(temp.path() + "real/inner/../inner//"), temp.path() + "real/inner/");
  EXPECT_EQ(AbsoluteFolderPath(temp.path() + "link"), temp.path() + "link/");
}

}  // namespace
}  // namespace keldor

#endif
