#include "package/package_builder.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <atomic>
#include <filesystem>
#include <random>

#include "support/console_events.h"
#include "support/fake_platform.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

using testing::ReadFileBytes;
using testing::StringConsole;
using testing::TempFolder;

struct Entry {
  std::string name;
  std::vector<uint8_t> data;
};

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

class PackageBuilderTest : public ::testing::Test {
 protected:
  // Builds a package of the entries and returns its bytes.
  std::vector<uint8_t> Build(const std::vector<Entry>& entries) {
    PackageBuilder builder(console_events_);
    EXPECT_TRUE(builder.Open(folder_.path()));
    for (const Entry& entry : entries) builder.AddEntry(entry.name, entry.data);
    PackageHeader header = PackageHeader::WithMagic();
    header.RUNVERS = 1601;
    EXPECT_TRUE(builder.Finish(folder_.path() + "out.pak", header));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() + "tmp.dat"));
    return ReadFileBytes(folder_.path() + "out.pak");
  }

  static std::vector<PackageEntry> IndexOf(const std::vector<uint8_t>& package) {
    auto header = PackageHeader::Parse(package);
    std::vector<PackageEntry> index;
    for (int i = 0; i < header->entry_count; ++i) {
      index.push_back(*PackageEntry::Parse(std::span(package).subspan(64 + 32 * static_cast<size_t>(i), 32)));
    }
    return index;
  }

  static std::vector<uint8_t> Decompress(const std::vector<uint8_t>& package, const PackageEntry& entry) {
    std::vector<uint8_t> out(entry.unpacked_size + 1);
    lzo_uint out_length = out.size();
    int result =
        lzo1x_decompress_safe(package.data() + entry.offset, entry.packed_size, out.data(), &out_length, nullptr);
    EXPECT_EQ(result, LZO_E_OK);
    out.resize(out_length);
    return out;
  }

  TempFolder folder_;
  StringConsole console_;
  testing::ConsoleEvents console_events_{console_};
};

TEST_F(PackageBuilderTest, NoEntriesIsTheHeaderAlone) {
  std::vector<uint8_t> package = Build({});
  ASSERT_EQ(package.size(), 64u);
  EXPECT_EQ(std::string(package.begin(), package.begin() + 8), std::string("KELDOR\0\0", 8));
  EXPECT_EQ(package[8] | package[9] << 8, 1601);
  EXPECT_EQ(package[10], 0);  // CmpVer is the settings reader's to write
  EXPECT_EQ(package[12] | package[13] << 8, 0);
}

TEST_F(PackageBuilderTest, IndexSortedBodiesInAddingOrder) {
  std::vector<uint8_t> b(100, 'b'), a(3000);
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i * 7 + i / 13);
  std::vector<uint8_t> package = Build({{"b.txt", b}, {"A.TXT", a}});

  EXPECT_EQ(console_.text(), "  Add 'b.txt'\n  Add 'A.TXT'\n");
  auto index = IndexOf(package);
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index[0].name_text(), "A.TXT");
  EXPECT_EQ(index[1].name_text(), "B.TXT");
  // b.txt was added first, so its body comes first, right behind the index.
  EXPECT_EQ(index[1].offset, 128u);
  EXPECT_EQ(index[0].offset, 128u + index[1].packed_size);
  EXPECT_EQ(package.size(), 128u + index[0].packed_size + index[1].packed_size);
  for (const PackageEntry& entry : index) EXPECT_EQ(entry.tag, 2u);
  EXPECT_EQ(Decompress(package, index[0]), a);
  EXPECT_EQ(Decompress(package, index[1]), b);
}

TEST_F(PackageBuilderTest, NamesAreCutAndUpperCasedAndSortedByBytes) {
  std::vector<Entry> entries;
  for (const char* name :
       {"abc", "ab", "a0", "a.b", "z_", "zz", "z\x80", "sixteen-bytes-xy", "fifteen-bytes-x", "\x83\x63"}) {
    entries.push_back({name, Bytes(name)});
  }
  std::vector<uint8_t> package = Build(entries);
  std::vector<std::string> names;
  for (const PackageEntry& entry : IndexOf(package)) names.push_back(entry.name_text());
  EXPECT_EQ(names, (std::vector<std::string>{"A.B", "A0", "AB", "ABC", "FIFTEEN-BYTES-X", "SIXTEEN-BYTES-X", "ZZ", "Z_",
                                             "Z\x80", "\x83\x43"}));
  // The Add line shows the name as it was given.
  EXPECT_NE(console_.text().find("  Add 'sixteen-bytes-xy'\n"), std::string::npos);
}

TEST_F(PackageBuilderTest, EqualNamesKeepAddingOrder) {
  std::vector<uint8_t> package = Build({{"same-name-abcdefgh-1", Bytes("first")},
                                        {"x", Bytes("x")},
                                        {"SAME-NAME-ABCDEFGH-2", Bytes("second")},
                                        {"Same-Name-Abcdefgh", Bytes("third")}});
  auto index = IndexOf(package);
  ASSERT_EQ(index.size(), 4u);
  EXPECT_EQ(Decompress(package, index[0]), Bytes("first"));
  EXPECT_EQ(Decompress(package, index[1]), Bytes("second"));
  EXPECT_EQ(Decompress(package, index[2]), Bytes("third"));
  EXPECT_EQ(index[3].name_text(), "X");
}

TEST_F(PackageBuilderTest, EmptyAndLargeData) {
  // Random data does not compress: 3 MiB needs more than the 1 MiB block,
  // and the final copy runs over several blocks.
  std::vector<uint8_t> random(3 * 1024 * 1024 + 1);
  std::mt19937 generator(7);
  for (uint8_t& byte : random) byte = static_cast<uint8_t>(generator());
  std::vector<uint8_t> package = Build({{"empty", {}}, {"random", random}});
  auto index = IndexOf(package);
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index[0].name_text(), "EMPTY");
  EXPECT_EQ(index[0].unpacked_size, 0u);
  EXPECT_EQ(index[0].packed_size, 3u);  // the end-of-stream marker alone
  EXPECT_EQ(index[1].unpacked_size, random.size());
  EXPECT_EQ(Decompress(package, index[1]), random);
}

TEST_F(PackageBuilderTest, RefusesEntriesBeyondWhatTheCountHolds) {
  PackageBuilder builder(console_events_);
  ASSERT_TRUE(builder.Open(folder_.path()));
  for (size_t i = 0; i <= kMaxEntries; ++i) builder.AddEntry("e", {});
  EXPECT_TRUE(console_.text().ends_with("  Add 'e'\n  Skip 'e': a package holds at most 32767 entries\n"));
  PackageHeader header = PackageHeader::WithMagic();
  Result<PackageHeader> written = builder.Finish(folder_.path() + "big.pak", header);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(written->entry_count, 32767);
  EXPECT_EQ(builder.entries().size(), kMaxEntries);
}

// Found by hand: a PACL archive of 20,000 records naming one 64 KiB member
// made 20,000 compressions with LZO1X-999 (minutes, for a 1.3 GB package).
// Equal data are compressed once and their body written again: the package
// is the same bytes as before, each entry with a body of its own.
TEST_F(PackageBuilderTest, EqualDataAreCompressedOnce) {
  std::atomic<int> compressions = 0;
  auto counting = [&](std::span<const uint8_t> data, std::vector<uint8_t>& work) {
    ++compressions;
    return CompressLzo1x999(data, work);
  };
  std::vector<uint8_t> member(64 * 1024);
  for (size_t i = 0; i < member.size(); ++i) member[i] = static_cast<uint8_t>(i * 7 / 5);
  const std::vector<uint8_t> other = Bytes("other data");
  PackageBuilder builder(console_events_, std::nullopt, counting);
  ASSERT_TRUE(builder.Open(folder_.path()));
  constexpr size_t kCopies = 200;
  for (size_t i = 0; i < kCopies; ++i) builder.AddEntry(FormatText("M%03zu", i), i == 100 ? other : member);
  PackageHeader header = PackageHeader::WithMagic();
  ASSERT_TRUE(builder.Finish(folder_.path() + "same.pak", header));
  EXPECT_EQ(compressions, 2);

  const std::vector<uint8_t> package = ReadFileBytes(folder_.path() + "same.pak");
  std::vector<uint8_t> work;
  const CompressedBody alone = CompressLzo1x999(member, work);
  ASSERT_TRUE(static_cast<bool>(alone));
  uint64_t bodies = 0;
  for (const PackageEntry& entry : IndexOf(package)) {
    const bool is_other = entry.name_text() == "M100";
    EXPECT_EQ(Decompress(package, entry), is_other ? other : member) << entry.name_text();
    if (!is_other) {
      EXPECT_EQ(entry.packed_size, alone->size());
    }
    bodies += entry.packed_size;
  }
  EXPECT_EQ(package.size(), 64 + 32 * kCopies + bodies) << "every entry has a body of its own";
}

// Found by hand: once a package neared 4 GiB, every further entry was still
// compressed with LZO1X-999 before "would pass 4 GiB" (days for a hostile
// archive). An entry whose least possible body cannot fit is skipped before
// it is compressed; one that can still fit is stored.
TEST_F(PackageBuilderTest, EntryThatCannotFitUnder4GiBIsSkippedBeforeItIsCompressed) {
  std::atomic<int> compressions = 0;
  auto counting = [&](std::span<const uint8_t> data, std::vector<uint8_t>& work) {
    ++compressions;
    return CompressLzo1x999(data, work);
  };
  PackageBuilder builder(console_events_, 0, counting);
  ASSERT_TRUE(builder.Open(folder_.path()));
  // 1,000 bytes of room: a MiB of zeros needs at least 3 + 4,096.
  constexpr uint64_t kRoom = 1000;
  builder.SetStoreHeadroomUsedForTests(uint64_t{UINT32_MAX} - kPackageHeaderSize - kPackageEntrySize * kMaxEntries -
                                       kRoom);
  builder.AddEntry("SMALL.DAT", Bytes("small"));
  builder.AddEntry("BIG.DAT", std::vector<uint8_t>(1 << 20));
  builder.AddEntry("AFTER.DAT", Bytes("after"));
  EXPECT_EQ(compressions, 2) << "BIG.DAT is never compressed";
  EXPECT_EQ(console_.text(),
            "  Add 'SMALL.DAT'\n  Add 'BIG.DAT'\n  Skip 'BIG.DAT': the package would pass 4 GiB\n  Add 'AFTER.DAT'\n");
  ASSERT_EQ(console_events_.problems.size(), 1u);
  EXPECT_EQ(console_events_.problems[0].kind, ProblemKind::kEntrySkipped);
  Result<PackageHeader> written = builder.Finish(folder_.path() + "near.pak", PackageHeader::WithMagic());
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(written->entry_count, 2);
}

// A package that cannot be created fails the run and leaves nothing behind:
// no tmp.dat, no partial package (before, tmp.dat stayed with every body).
TEST_F(PackageBuilderTest, PackageThatCannotBeCreatedLeavesNothing) {
  PackageBuilder builder(console_events_);
  ASSERT_TRUE(builder.Open(folder_.path()));
  builder.AddEntry("a", Bytes("hello"));
  PackageHeader header = PackageHeader::WithMagic();
  EXPECT_FALSE(builder.Finish(folder_.path() + "missing/out.pak", header));
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
  EXPECT_TRUE(console_.text().ends_with("  Could not create the package file\n"));
}

// Worker threads must not change a byte: the same entries through the
// calling thread alone give the same package.
TEST_F(PackageBuilderTest, WorkersDoNotChangeThePackage) {
  std::vector<Entry> entries;
  for (int i = 0; i < 40; ++i) {
    std::vector<uint8_t> data(static_cast<size_t>(i) * 997);
    for (size_t j = 0; j < data.size(); ++j) data[j] = static_cast<uint8_t>((j * j + static_cast<size_t>(i)) >> 3);
    entries.push_back({FormatText("entry%02d.bin", 39 - i), data});
  }
  std::vector<uint8_t> threaded = Build(entries);
  PackageBuilder single(console_events_, 0);
  ASSERT_TRUE(single.Open(folder_.path()));
  for (const Entry& entry : entries) single.AddEntry(entry.name, entry.data);
  PackageHeader header = PackageHeader::WithMagic();
  header.RUNVERS = 1601;
  ASSERT_TRUE(single.Finish(folder_.path() + "single.pak", header));
  EXPECT_EQ(ReadFileBytes(folder_.path() + "single.pak"), threaded);
}

TEST(PackageBuilder, OpenFailsWithoutFolder) {
  StringConsole console;
  testing::ConsoleEvents console_events{console};
  PackageBuilder builder(console_events);
  EXPECT_FALSE(builder.Open("/nonexistent-keldor-folder/"));
  EXPECT_EQ(console.text(), "");
}

}  // namespace
}  // namespace keldor
