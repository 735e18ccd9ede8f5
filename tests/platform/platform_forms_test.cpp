// What every form of the platform layer (POSIX, Windows) must deliver alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/cp932.h"
#include "platform/chosen_paths.h"
#include "platform/directory_scan.h"
#include "platform/file_handles.h"
#include "platform/folders.h"
#include "platform/game_paths.h"
#include "platform/program_folder.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

using testing::TempFolder;

std::string Native(const std::filesystem::path& path) { return path.string(); }

// The folder as a path, whichever form the helper gives it in.
std::filesystem::path Root(const TempFolder& folder) { return std::filesystem::path(folder.path()); }

// The names of the files a listing gives, sorted; directories it gives must
// be flagged as such.
std::vector<std::string> FileNames(DirectoryListing& listing) {
  std::vector<std::string> names;
  while (auto entry = listing.Next()) {
    if (entry->is_directory) continue;
    EXPECT_NE(entry->name, ".");
    EXPECT_NE(entry->name, "..");
    names.push_back(entry->name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ListDirectory, FilesMatchingThePatternWithoutRegardToCase) {
  TempFolder folder;
  folder.Write("a.PDT", std::string("a"));
  folder.Write("b.pdt", std::string("b"));
  folder.Write("c.txt", std::string("c"));
  folder.Write("d.pdt/inner.pdt", std::string("d"));  // a folder whose name matches

  auto listing = ListDirectory(Native(Root(folder) / "*.pdt"));
  ASSERT_NE(listing, nullptr);
  EXPECT_EQ(FileNames(*listing), (std::vector<std::string>{"a.PDT", "b.pdt"}));
  EXPECT_EQ(listing->Next(), std::nullopt);  // a finished listing stays finished

  auto all = ListDirectory(Native(Root(folder) / "*"));
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(FileNames(*all), (std::vector<std::string>{"a.PDT", "b.pdt", "c.txt"}));

  EXPECT_EQ(ListDirectory(Native(Root(folder) / "*.bmp")), nullptr);
  EXPECT_EQ(ListDirectory(Native(Root(folder) / "missing" / "*")), nullptr);
}

TEST(Files, PathsWrittenForWindowsOpenAsTheyName) {
  TempFolder folder;
  folder.Write("Data/File.bin", std::string("12345"));
  const std::string base = Native(Root(folder) / "");  // ends with a separator
  auto file = OpenInputFile(base + "DATA\\file.BIN");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 5u);
  EXPECT_FALSE(OpenInputFile(base + "Data"));  // a folder is no input file
  EXPECT_FALSE(OpenInputFile(base + "Data\\missing.bin"));
}

// Reads that follow on from the last one, go back, or run past the end each
// give the bytes at their own offset.
TEST(Files, ReadsGiveTheBytesAtTheirOffsetInAnyOrder) {
  TempFolder folder;
  folder.Write("f.bin", std::string("0123456789"));
  auto file = OpenInputFile(Native(Root(folder) / "f.bin"));
  ASSERT_TRUE(file);
  struct Read {
    uint64_t offset;
    size_t length;
    std::string bytes;
  };
  for (const Read& read : std::vector<Read>{{0, 4, "0123"},  // the first, at the start
                                            {4, 3, "456"},   // on from the last
                                            {2, 2, "23"},    // back
                                            {8, 5, "89"},    // past the end: short
                                            {7, 2, "78"},    // after a short read
                                            {9, 1, "9"}}) {
    std::vector<uint8_t> out(read.length);
    const size_t got = file->ReadAt(read.offset, out);
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got)), read.bytes)
        << "at " << read.offset;
  }
}

// A name in Shift-JIS whose first character ends in the byte 0x5C (ソ) is
// made in the platform's form and found again by the settings' form.
TEST(Files, JapaneseNamesAreMadeAndFound) {
  TempFolder folder;
  const std::string base = Native(Root(folder) / "");
  const std::string name = "\x83\x5C\x83\x74\x83\x67.TXT";  // ソフト.TXT
  auto made = OpenOutputFile(base + NativeName(name));
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("soft"), 4)));
  EXPECT_TRUE(made->Close());

  {
    auto found = OpenInputFile(base + name);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 4u);
  }  // closed: Windows removes no open file
  EXPECT_TRUE(RemoveFile(base + NativeName(name)));
}

// Names as Windows sees them, on every form: full-width letters written in
// the other case find their folder and file; a folder lists in NTFS's order
// whatever order the file system keeps (a folder on Linux, Wine, a FAT
// card); "*.PDT" takes no X.PDTX, though Windows and Wine match its short
// name X~1.PDT.
TEST(Files, NamesAsWindowsSeesThem) {
  TempFolder folder;
  const std::string base = Native(Root(folder) / "");
  auto sjis = [](std::string_view utf8) { return Utf8ToCp932(utf8).value(); };
  auto make = [&](const std::string& relative) {
    auto made = OpenOutputFile(base + NativeName(relative));
    ASSERT_TRUE(made) << relative;
    EXPECT_TRUE(made->Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("x"), 1)));
    EXPECT_TRUE(made->Close());
  };
  ASSERT_TRUE(CreateFolder(base + NativeName(sjis("ａｂ"))));
  make(sjis("ａｂ") + kPathSeparator + sjis("ｄａｔａ.txt"));
  EXPECT_TRUE(OpenInputFile(base + sjis("ＡＢ\\ＤＡＴＡ.TXT")));
  EXPECT_TRUE(ListDirectory(base + sjis("ＡＢ\\ｄ*.TXT")) != nullptr);
  EXPECT_FALSE(OpenInputFile(base + sjis("ＡＢ\\DATA.TXT")));  // full-width is no ASCII

  ASSERT_TRUE(CreateFolder(base + "nord"));
  const std::vector<std::string> disk_order = {"Ａ.TXT", "あ.TXT", "ア.TXT", "Ｚ.TXT", "表.TXT",
                                               "～.TXT", "b.TXT",  "_.TXT",  "X.PDTX", "Y.PDT"};
  for (const std::string& name : disk_order) make(std::string("nord") + kPathSeparator + sjis(name));
  std::vector<std::string> listed;
  auto listing = ListDirectory(base + "nord\\*.TXT");
  ASSERT_NE(listing, nullptr);
  while (auto entry = listing->Next()) listed.push_back(Cp932ToUtf8(entry->name));
  EXPECT_EQ(listed,
            (std::vector<std::string>{"b.TXT", "_.TXT", "あ.TXT", "ア.TXT", "表.TXT", "Ａ.TXT", "Ｚ.TXT", "～.TXT"}));
  auto pictures = ListDirectory(base + "nord\\*.PDT");
  ASSERT_NE(pictures, nullptr);
  EXPECT_EQ(FileNames(*pictures), (std::vector<std::string>{"Y.PDT"}));
}

TEST(Files, AbsolutePathsOfTheChoices) {
  TempFolder folder;
  folder.Write("game/GAMEEXE.INI", std::string());
  const std::string game = Native(Root(folder) / "game");

  auto chosen = AbsoluteFolderPath(game);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->back(), kPathSeparator);
  EXPECT_FALSE(IsPathSeparator((*chosen)[chosen->size() - 2])) << *chosen;
  EXPECT_EQ(AbsoluteFolderPath(game + kPathSeparator + kPathSeparator), chosen);
  EXPECT_TRUE(std::filesystem::exists(*chosen + "GAMEEXE.INI"));

  auto settings = AbsoluteFilePath(Native(Root(folder) / "game" / "GAMEEXE.INI"));
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(*settings, *chosen + "GAMEEXE.INI");

  EXPECT_FALSE(AbsoluteFolderPath(*settings));
  EXPECT_FALSE(AbsoluteFilePath(game));
  EXPECT_FALSE(AbsoluteFolderPath(Native(Root(folder) / "missing")));
}

TEST(Files, CreateAndRemove) {
  TempFolder folder;
  const std::string made = Native(Root(folder) / "made");
  EXPECT_TRUE(CreateFolder(made));
  EXPECT_FALSE(CreateFolder(made));  // it exists now
  EXPECT_TRUE(std::filesystem::is_directory(made));
  EXPECT_TRUE(CreateFolders(Native(Root(folder) / "x" / "y" / "z")));
  EXPECT_TRUE(std::filesystem::is_directory(Root(folder) / "x" / "y" / "z"));

  const std::string file = Native(std::filesystem::path(folder.Write("made/tmp.dat", std::string("t"))));
  EXPECT_TRUE(RemoveFile(file));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(RemoveFile(file));
}

TEST(Files, ProgramFolderHoldsTheRunningProgram) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), kPathSeparator);
#ifdef _WIN32
  EXPECT_TRUE(std::filesystem::exists(folder + "keldor_tests.exe")) << folder;
#else
  EXPECT_TRUE(std::filesystem::exists(folder + "keldor_tests")) << folder;
#endif
}

}  // namespace
}  // namespace keldor
