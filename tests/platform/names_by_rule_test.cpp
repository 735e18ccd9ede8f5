// Names of the settings that the disk spells otherwise: found by one rule on
// every form (the Windows suite runs these too), each folder listed once per
// run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "gamedata/plain_files.h"
#include "gamedata/reader_context.h"
#include "platform/directory_scan.h"
#include "platform/game_disk.h"
#include "platform/game_paths.h"
#include "support/console_events.h"
#include "support/temp_folder.h"
#include "support/test_names.h"

namespace keldor {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

class EntryCollector final : public EntrySink {
 public:
  void AddEntry(std::string_view name, std::span<const uint8_t> data) override {
    entries[std::string(name)] = std::string(data.begin(), data.end());
  }
  std::map<std::string, std::string> entries;
};

void MakeFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Settings that name a folder otherwise than the disk (data～\* for DATA〜,
// in another case and with the other spelling of 0x8160), in a game with as
// many files beside it: the game folder was listed again for every file
// found, so the run grew with the square of the game.
TEST(RunGameDisk, ListsAFolderOncePerRun) {
  TempFolder temp;
  const fs::path game = fs::path(temp.path()) / "game";
  constexpr int kFiles = 40;
  for (int i = 0; i < kFiles; ++i) {
    MakeFile(game / fs::path(u8"DATA\u301C") / ("F" + std::to_string(i) + ".TXT"), "in " + std::to_string(i));
    MakeFile(game / ("B" + std::to_string(i) + ".TXT"), "beside");
  }
  EntryCollector sink;
  testing::IgnoredEvents events;
  ReaderContext context{sink, events};
  const std::string folder = temp.path() + "game/data\x81\x60\\";
  ReadFileSet(context, folder + "*");
  ReadPlainFile(context, folder + "F1.TXT");  // a second item in the same folder

  EXPECT_EQ(sink.entries.size(), static_cast<size_t>(kFiles));
  EXPECT_EQ(sink.entries["F7.TXT"], "in 7");
  ASSERT_NE(context.run_disk, nullptr);
  EXPECT_EQ(context.run_disk->folders_listed(), 1u);  // the game folder, to find DATA〜 in it
}

// A character that code page 932 and the standard Shift-JIS mapping spell
// differently: a copy made through the standard mapping names the folder
// with the one, the settings hold the code that Windows reads as the other.
struct Spelling {
  const char* description;
  std::u8string on_disk;  // as the standard mapping names it
  std::string cp932;      // the settings' code
};

void PrintTo(const Spelling& row, std::ostream* out) { *out << row.description; }

const Spelling kSpellings[] = {
    {"wave dash", u8"\u301C", "\x81\x60"},   // ～ to Windows
    {"double bar", u8"\u2016", "\x81\x61"},  // ∥
    {"minus sign", u8"\u2212", "\x81\x7C"},  // －
    {"cent sign", u8"\u00A2", "\x81\x91"},   // ￠
    {"pound sign", u8"\u00A3", "\x81\x92"},  // ￡
    {"not sign", u8"\u00AC", "\x81\xCA"},    // ￢
};

class NamesSpelledOtherwise : public ::testing::TestWithParam<Spelling> {};

// Every component is found, folders as well as the file, also where its
// letters are in the other case.
TEST_P(NamesSpelledOtherwise, AreFoundInEveryComponent) {
  const Spelling& row = GetParam();
  TempFolder temp;
  const fs::path on_disk = fs::path(temp.path()) / fs::path(u8"GAME" + row.on_disk) / fs::path(u8"Sub" + row.on_disk) /
                           fs::path(u8"F" + row.on_disk + u8".TXT");
  MakeFile(on_disk, "found");
  const std::string folder = temp.path() + "game" + row.cp932 + "\\sub" + row.cp932 + "\\";
  const std::string file = folder + "f" + row.cp932 + ".txt";

  EXPECT_TRUE(ResolveExistingPath(folder));
  Result<InputFile> opened = OpenInputFile(file);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(opened->size(), 5u);

  std::unique_ptr<DirectoryListing> listing = ListDirectory(folder + "*.TXT");
  ASSERT_NE(listing, nullptr);
  std::optional<DirectoryEntry> entry = listing->Next();
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "F" + row.cp932 + ".TXT");

  // Read as a conversion reads its items.
  EntryCollector sink;
  testing::IgnoredEvents events;
  ReaderContext context{sink, events};
  ReadFileSet(context, folder + "*");
  ReadPlainFile(context, file);
  EXPECT_EQ(sink.entries, (std::map<std::string, std::string>{{"F" + row.cp932 + ".TXT", "found"},
                                                              {"f" + row.cp932 + ".txt", "found"}}));
}

INSTANTIATE_TEST_SUITE_P(Table, NamesSpelledOtherwise, ::testing::ValuesIn(kSpellings), testing::NameFromDescription());

}  // namespace
}  // namespace keldor
