#include "gamedata/plain_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "gamedata/entry_name.h"
#include "gamedata/file_scan.h"
#include "support/memory_game_disk.h"
#include "support/reader_harness.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace keldor {
namespace {

using testing::GameOn;
using testing::ReaderHarness;
using Bytes = std::vector<uint8_t>;
using Stored = std::vector<std::pair<std::string, std::string>>;

Stored EntriesOf(const testing::PackageForTests& package) {
  Stored stored;
  for (const auto& entry : package.entries)
    stored.emplace_back(entry.name, std::string(entry.data.begin(), entry.data.end()));
  return stored;
}

TEST(ReadPlainFile, StoresTheFileUnderTheNameTheSettingsGive) {
  ReaderHarness h(GameOn::kMemory);
  h.WriteGameFile("Dat/Seen.TXT", "scenario text");
  h.WriteGameFile("empty.bin", "");
  h.WriteGameFile("a_file_name_longer_than_15.dat", "long");

  ReadPlainFile(h.context, h.game() + "dat\\seen.txt");  // found without regard to case
  ReadPlainFile(h.context, h.game() + "EMPTY.BIN");
  ReadPlainFile(h.context, h.game() + "a_file_name_longer_than_15.dat");
  ReadPlainFile(h.context, h.game() + "missing.txt");   // passed over silently
  ReadPlainFile(h.context, h.game() + "Dat/seen.txt");  // the same file twice is stored twice

  EXPECT_EQ(h.console.text(),
            "  Add 'seen.txt'\n"
            "  Add 'EMPTY.BIN'\n"
            "  Add 'a_file_name_longer_than_15.dat'\n"
            "  Add 'seen.txt'\n");
  EXPECT_EQ(EntriesOf(h.Finish()), (Stored{{"A_FILE_NAME_LON", "long"},
                                           {"EMPTY.BIN", ""},
                                           {"SEEN.TXT", "scenario text"},
                                           {"SEEN.TXT", "scenario text"}}));
}

// Found by hand: a sparse file of 4 GiB was read whole (half a minute and
// 4 GiB of memory) before the builder said it was too large. Its size is
// taken from the file system first now; the file costs no disk space.
TEST(ReadPlainFile, FileOf4GiBIsSkippedBeforeItIsRead) {
  ReaderHarness h;
  h.WriteGameFile("HUGE.DAT", "");
  const std::string huge = h.game() + "HUGE.DAT";
  std::filesystem::resize_file(huge, (uint64_t{1} << 32) + 14);
  h.WriteGameFile("SMALL.DAT", "small");

  ReadPlainFile(h.context, huge);
  ReadPlainFile(h.context, h.game() + "SMALL.DAT");

  EXPECT_EQ(h.console.text(), "  Skip 'HUGE.DAT': larger than 4 GiB\n  Add 'SMALL.DAT'\n");
  ASSERT_EQ(h.problems.problems.size(), 1u);
  EXPECT_EQ(h.problems.problems[0].kind, ProblemKind::kEntrySkipped);
  EXPECT_EQ(h.problems.problems[0].weight(), Weight::kAltered);
  EXPECT_EQ(EntriesOf(h.Finish()), (Stored{{"SMALL.DAT", "small"}}));
}

class FileSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.WriteGameFile("Wav/b.wav", "b");
    h.WriteGameFile("Wav/A.WAV", "A");
    h.WriteGameFile("Wav/c.Wav", "c");
    h.WriteGameFile("Wav/.hidden.wav", "hidden");
    h.WriteGameFile("Wav/readme.txt", "not a wave");
    h.WriteGameFile("Wav/sub.wav/inner.wav", "inside a folder that matches");
    h.WriteGameFile("Wav/Sub/x.dat", "x");
  }

  std::string Read(const std::string& pattern) {
    h.console.Clear();
    ReadFileSet(h.context, h.game() + pattern);
    return h.console.text();
  }

  ReaderHarness h{GameOn::kMemory};
};

TEST_F(FileSetTest, StoresMatchingFilesInListingOrderUnderTheirNames) {
  // Sorted by bytes with ASCII letters upper-cased; the folder "sub.wav"
  // matches but is neither stored nor entered.
  EXPECT_EQ(Read("wav\\*.WAV"), "  Add '.hidden.wav'\n  Add 'A.WAV'\n  Add 'b.wav'\n  Add 'c.Wav'\n");
  EXPECT_EQ(Read("WAV\\?.wav"), "  Add 'A.WAV'\n  Add 'b.wav'\n  Add 'c.Wav'\n");
  EXPECT_EQ(Read("wav\\sub\\*.dat"), "  Add 'x.dat'\n");
  EXPECT_EQ(Read("wav/Sub/X.*"), "  Add 'x.dat'\n");
  EXPECT_EQ(Read("Wav\\readme.txt"), "  Add 'readme.txt'\n");
  EXPECT_EQ(EntriesOf(h.Finish()), (Stored{{".HIDDEN.WAV", "hidden"},
                                           {"A.WAV", "A"},
                                           {"A.WAV", "A"},
                                           {"B.WAV", "b"},
                                           {"B.WAV", "b"},
                                           {"C.WAV", "c"},
                                           {"C.WAV", "c"},
                                           {"README.TXT", "not a wave"},
                                           {"X.DAT", "x"},
                                           {"X.DAT", "x"}}));
}

TEST_F(FileSetTest, StoresNothingWhenOnlyFoldersOrNothingMatch) {
  EXPECT_EQ(Read("wav\\sub*"), "");
  EXPECT_EQ(Read("wav\\*.none"), "");
  EXPECT_EQ(Read("nofolder\\*.*"), "");
  EXPECT_TRUE(h.Finish().entries.empty());
}

// The scan was once one per program: a scan started inside another cut the
// outer one short. Each scan now owns its listing.
TEST_F(FileSetTest, NestedScanLeavesTheOuterScanWhole) {
  FileScan outer(h.game() + "wav\\*.wav", h.memory);
  EXPECT_EQ(outer.Next(), ".hidden.wav");
  EXPECT_EQ(outer.Next(), "A.WAV");
  {
    FileScan inner(h.game() + "wav\\sub\\*", h.memory);
    EXPECT_EQ(inner.Next(), "x.dat");
    EXPECT_EQ(inner.Next(), std::nullopt);
    EXPECT_EQ(inner.Next(), std::nullopt);  // closed
  }
  EXPECT_EQ(outer.Next(), "b.wav");
  EXPECT_EQ(outer.Next(), "c.Wav");
  EXPECT_EQ(outer.Next(), std::nullopt);
  EXPECT_EQ(FileScan(h.game() + "wav\\*.none", h.memory).Next(), std::nullopt);
}

// A folder listing that fails part-way (readdir gives none with errno set)
// once looked like the end of the folder: the files after it went missing
// without a word. Left in the package: the files listed before the failure.
TEST_F(FileSetTest, ListingThatFailsPartWayIsAWarningNamingTheFolder) {
  h.memory.FailAfter(h.game() + "Wav", 2);
  EXPECT_EQ(Read("wav\\*.WAV"), "  Add '.hidden.wav'\n  Add 'A.WAV'\n  Warning: the folder '" + h.game() +
                                    "wav\\' could not be listed to its end; files after the failure were not read\n");
  h.memory.FailAfter(h.game() + "Wav", static_cast<size_t>(-1));
  EXPECT_EQ(Read("wav\\*.WAV"), "  Add '.hidden.wav'\n  Add 'A.WAV'\n  Add 'b.wav'\n  Add 'c.Wav'\n")
      << "the next scan that runs to its end says nothing";
}

// Found by hand: a folder that cannot be entered gave only "the item yields
// no entry", as if it held no match; the reason is a problem now.
TEST_F(FileSetTest, FolderThatCannotBeReadIsAProblemWithItsReason) {
  h.memory.MakeUnreadable(h.game() + "Wav/Sub", "Permission denied");
  EXPECT_EQ(Read("wav\\sub\\*.dat"), "");
  ASSERT_EQ(h.problems.problems.size(), 1u);
  EXPECT_EQ(h.problems.problems[0].kind, ProblemKind::kFolderUnreadable);
  EXPECT_EQ(h.problems.problems[0].what, "the folder '" + h.game() + "wav\\sub\\' cannot be read: Permission denied");
}

#ifndef _WIN32
// The same on the disk, where the reason is the system's.
TEST(ReadFileSet, FolderThatCannotBeReadOnDiskGivesTheSystemsReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  ReaderHarness h;
  h.WriteGameFile("Shut/A.WAV", "a");
  std::filesystem::permissions(h.game() + "Shut", std::filesystem::perms::none);
  ReadFileSet(h.context, h.game() + "shut\\*.WAV");
  std::filesystem::permissions(h.game() + "Shut", std::filesystem::perms::owner_all);
  EXPECT_EQ(h.console.text(), "");
  ASSERT_EQ(h.problems.problems.size(), 1u);
  EXPECT_EQ(h.problems.problems[0].what,
            "the folder '" + h.game() + "shut\\' cannot be read: " + std::string(std::strerror(EACCES)));
}
#endif

// ソ and 表 in CP932 end in 0x5C; on disk their names are UTF-8.
constexpr char kSoCp932[] = "\x83\x5C";
constexpr char kTableCp932[] = "\x95\x5C";

TEST(EntryNameOf, TrailByteIsNoSeparator) {
  const std::string so = std::string("TEXT\\") + kSoCp932 + ".TXT";
  const std::string table = std::string("TEXT\\") + kTableCp932 + ".TXT";
  EXPECT_EQ(EntryNameOf(so), std::string(kSoCp932) + ".TXT");
  EXPECT_EQ(EntryNameOf(table), std::string(kTableCp932) + ".TXT");
  EXPECT_EQ(FolderPartOf(std::string("G\\") + kSoCp932 + "\\*.TXT"), std::string("G\\") + kSoCp932 + "\\");
  // Names without such characters keep their bytes, whatever separates them.
  EXPECT_EQ(EntryNameOf("GAME\\TEXT/A.TXT"), "A.TXT");
  EXPECT_EQ(EntryNameOf("A.TXT"), "A.TXT");
  EXPECT_EQ(FolderPartOf("GAME\\TEXT/A.TXT"), "GAME\\TEXT/");
  // A lead byte before a real separator does not swallow it.
  EXPECT_EQ(EntryNameOf("TEXT\x83/A.TXT"), "A.TXT");
}

#ifndef _WIN32
TEST(ReadFileSet, NamesEndingInATrailByteOf0x5CAreStoredWhole) {
  ReaderHarness h;
  h.WriteGameFile("TEXT/\xE3\x82\xBD.TXT", "so");     // ソ.TXT
  h.WriteGameFile("TEXT/\xE8\xA1\xA8.TXT", "table");  // 表.TXT
  h.WriteGameFile("\xE8\xA1\xA8/IN.TXT", "inside");   // a folder named 表

  ReadPlainFile(h.context, h.game() + "TEXT\\" + kSoCp932 + ".TXT");
  ReadFileSet(h.context, h.game() + "TEXT\\*.TXT");
  ReadFileSet(h.context, h.game() + kTableCp932 + "\\*.TXT");

  EXPECT_EQ(EntriesOf(h.Finish()), (Stored{{"IN.TXT", "inside"},
                                           {std::string(kSoCp932) + ".TXT", "so"},
                                           {std::string(kSoCp932) + ".TXT", "so"},
                                           {std::string(kTableCp932) + ".TXT", "table"}}));
}

// Names on disk in the forms other systems give the Shift-JIS codes 0x8160,
// 0x8161 and 0x817C (〜 ‖ −) are found by the settings' codes, both as an
// item and in a listing; a name with no Shift-JIS form at all is a problem
// that names it, never an entry with '?' in its name.
TEST(ReadFileSet, NamesAreComparedInShiftJis) {
  ReaderHarness h;
  h.WriteGameFile(
      "T/a\xE3\x80\x9C"
      "b.TXT",
      "wave dash");  // 〜 U+301C
  h.WriteGameFile(
      "T/c\xEF\xBD\x9E"
      "d.TXT",
      "fullwidth");  // ～ U+FF5E
  h.WriteGameFile(
      "T/e\xE2\x80\x96"
      "f.TXT",
      "double bar");  // ‖ U+2016
  h.WriteGameFile(
      "T/g\xE2\x88\x92"
      "h.TXT",
      "minus");                                     // − U+2212
  h.WriteGameFile("T/caf\xC3\xA9.TXT", "no form");  // é

  for (const char* item : {"T\\a\x81\x60"
                           "b.TXT",
                           "T\\C\x81\x60"
                           "D.txt",
                           "T\\e\x81\x61"
                           "f.TXT",
                           "T\\g\x81\x7C"
                           "h.TXT"}) {
    ReadPlainFile(h.context, h.game() + item);
  }
  const std::string stored_items = h.console.text();
  h.console.Clear();
  ReadFileSet(h.context, h.game() + "T\\*.TXT");

  EXPECT_EQ(stored_items,
            "  Add 'a\x81\x60"
            "b.TXT'\n  Add 'C\x81\x60"
            "D.txt'\n  Add 'e\x81\x61"
            "f.TXT'\n  Add 'g\x81\x7C"
            "h.TXT'\n");
  EXPECT_EQ(h.console.text(),
            "  Add 'a\x81\x60"
            "b.TXT'\n  Add 'c\x81\x60"
            "d.TXT'\n  Add 'e\x81\x61"
            "f.TXT'\n  Add 'g\x81\x7C"
            "h.TXT'\n"
            "  Skip 'caf<U+00E9>.TXT': its name has no Shift-JIS form\n");
  ASSERT_EQ(h.problems.problems.size(), 1u);
  EXPECT_EQ(h.problems.problems[0].what, "Skip 'caf<U+00E9>.TXT': its name has no Shift-JIS form");
  EXPECT_EQ(h.Finish().entries.size(), 8u);
}
#endif

}  // namespace
}  // namespace keldor

namespace keldor {
namespace {

// A pattern whose name part holds ソ (0x83 0x5C): the folder that a failed
// listing names ends at the real separator, not inside the character.
TEST(FileScan, FolderOfAPatternIsCutByWholeCharacters) {
  testing::MemoryGameDisk disk;
  disk.AddFile(
      "GAME\\\x83\x5C"
      "A.WAV");
  disk.FailAfter("GAME", 0);
  FileScan scan("GAME\\\x83\x5C*.WAV", disk);
  EXPECT_EQ(scan.Next(), std::nullopt);
  ReaderHarness h;
  scan.ReportIfFailed(h.context);
  EXPECT_EQ(h.console.text(),
            "  Warning: the folder 'GAME\\' could not be listed to its end; files after the failure were not read\n");
}

// The disk in memory lists, opens and fails as the system's disk does, so
// that what a reader test finds with it holds for the disk too.
TEST(MemoryGameDisk, ListsAndOpensAsTheDiskDoes) {
  ReaderHarness h;
  testing::MemoryGameDisk memory;
  for (const char* path :
       {"Wav/b.wav", "Wav/A.WAV", "Wav/c.Wav", "Wav/.hidden.wav", "Wav/readme", "Wav/Sub/x.dat", "Wav/s.wav/in.wav"}) {
    h.WriteGameFile(path, path);
    memory.AddFile(h.game() + path, path);
  }
  for (const char* pattern :
       {"wav\\*.WAV", "WAV/?.wav", "wav\\readme.*", "wav\\*", "wav\\sub\\X.*", "none\\*", "wav\\s*"}) {
    std::vector<std::string> on_disk, in_memory;
    for (FileScan scan(h.game() + pattern); auto name = scan.Next();) on_disk.push_back(*name);
    for (FileScan scan(h.game() + pattern, memory); auto name = scan.Next();) in_memory.push_back(*name);
    EXPECT_EQ(in_memory, on_disk) << pattern;
  }
  GameDisk& disk = SystemGameDisk();
  for (const char* path : {"wav\\C.WAV", "WAV/sub/x.DAT", "wav\\none.wav", "none\\x.dat"}) {
    Result<std::unique_ptr<GameFile>> from_disk = disk.Open(h.game() + path);
    Result<std::unique_ptr<GameFile>> from_memory = memory.Open(h.game() + path);
    ASSERT_EQ(bool(from_memory), bool(from_disk)) << path;
    EXPECT_EQ(disk.Exists(h.game() + path), memory.Exists(h.game() + path)) << path;
    if (!from_disk) {
      // The words are the system's own; what the readers act on is the kind.
      EXPECT_EQ(from_memory.kind(), from_disk.kind()) << path;
      continue;
    }
    std::vector<uint8_t> read_disk(static_cast<size_t>((*from_disk)->size())),
        read_memory(static_cast<size_t>((*from_memory)->size()));
    EXPECT_EQ((*from_disk)->ReadAt(0, read_disk), read_disk.size());
    EXPECT_EQ((*from_memory)->ReadAt(0, read_memory), read_memory.size());
    EXPECT_EQ(read_memory, read_disk) << path;
  }
}

}  // namespace
}  // namespace keldor
