/*
 * Checks how PACL archives are read, through ReadPaclArchive, which stores the members in the
 * package, and WalkPaclArchive, which hands them to a callback. Archives come from
 * WritePaclArchive, and the damaged ones are made by patching or cutting its output. The tests
 * compare the console text, which follows the order of the archive, with the expected lines, and
 * the package entries with a list that InIndexOrder brings into the package's order. Each archive
 * gets a fresh harness, so no output carries over.
 */
#include "gamedata/pacl_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/byte_reader.h"
#include "gamedata/pack_decode.h"
#include "package/package_format.h"
#include "support/pack_writer.h"
#include "support/pacl_writer.h"
#include "support/reader_harness.h"

namespace keldor {
namespace {

using testing::PackCompress;
using testing::PaclMember;
using testing::PaclRecordPosition;
using testing::ReaderHarness;
using testing::WritePaclArchive;
using Bytes = std::vector<uint8_t>;
using Stored = std::vector<std::pair<std::string, Bytes>>;

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Because 1792 is 7 * 256, the bytes repeat every 1792 places as long as i * i does not overflow.
// That lies within PACK's farthest distance of 4096, so the packed form can use references as well
// as literals.
Bytes Numbers(size_t size) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i * i / 7);
  return out;
}

Stored EntriesOf(const testing::PackageForTests& package) {
  Stored stored;
  for (const auto& entry : package.entries) stored.emplace_back(entry.name, entry.data);
  return stored;
}

// What the package holds for entries added in this order: names cut to 15
// bytes (the reader has upper-cased them), sorted stably by name.
Stored InIndexOrder(Stored added) {
  // The cut has to come before the sort: names that agree in their first 15 bytes count as equal
  // and must keep the order they were added in.
  for (auto& [name, data] : added) name = name.substr(0, kEntryNameLength);
  // Bytes are compared as unsigned, so those from 0x80 up sort behind ASCII even where char is
  // signed. Stability keeps the two "DUP" entries as first, then second.
  std::stable_sort(added.begin(), added.end(), [](const auto& a, const auto& b) {
    return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
  });
  return added;
}

TEST(PaclArchive, StoresEveryMemberDecodedUnderItsUpperCasedName) {
  const Bytes script = Numbers(70'000);
  // The members cover both ways of storing. PACK data are decoded, even to nothing, while "short"
  // has the magic but only 7 bytes, less than a PACK header, and is stored as read. "dup" and
  // "DUP" become the same name once upper-cased, and both are kept.
  const std::vector<PaclMember> members = {
      {"x", Bytes(65, 1)},
      // 16 bytes, no zero byte; the offset behind it, 288 + 65 = 0x161, begins
      // with the byte of "a", which the upper-casing must leave alone.
      {"abcdefghijklmnop", PackCompress(script)},
      {"Plain.Dat", Text("not packed at all, stored as read")},
      {"short", {'P', 'A', 'C', 'K', 0, 1, 2}},
      {"empty", {}},
      {"nothing.pak", PackCompress({})},
      {"dup", Text("first")},
      {"DUP", PackCompress(Text("second"))},
  };
  ReaderHarness h(testing::GameOn::kMemory);
  h.WriteGameFile("Data/Arc.pak", WritePaclArchive(members));

  ReadPaclArchive(h.context, h.game() + "data\\ARC.PAK");

  // Names are printed whole here, all 16 bytes of the long one, although its package entry keeps
  // only 15.
  EXPECT_EQ(h.console.text(),
            "  Add 'X'\n"
            "  Add 'ABCDEFGHIJKLMNOP'\n"
            "  Add 'PLAIN.DAT'\n"
            "  Add 'SHORT'\n"
            "  Add 'EMPTY'\n"
            "  Add 'NOTHING.PAK'\n"
            "  Add 'DUP'\n"
            "  Add 'DUP'\n");
  EXPECT_EQ(EntriesOf(h.Finish()), InIndexOrder({
                                       {"X", Bytes(65, 1)},
                                       {"ABCDEFGHIJKLMNOP", script},
                                       {"PLAIN.DAT", Text("not packed at all, stored as read")},
                                       {"SHORT", {'P', 'A', 'C', 'K', 0, 1, 2}},
                                       {"EMPTY", {}},
                                       {"NOTHING.PAK", {}},
                                       {"DUP", Text("first")},
                                       {"DUP", Text("second")},
                                   }));
}

// The walk itself prints nothing; the "Add" lines come only when the archive is read into the
// package. The name arrives as a view, which owns no bytes, so the callback copies it.
TEST(PaclArchive, WalkHandsEachMemberOnDecoded) {
  ReaderHarness h(testing::GameOn::kMemory);
  h.WriteGameFile("g.pak", WritePaclArchive({{"bg01.pdt", PackCompress(Numbers(500))}, {"Raw", {9, 8}}}));
  Stored seen;
  WalkPaclArchive(h.context, h.game() + "G.PAK",
                  [&](std::string_view name, Bytes data) { seen.emplace_back(std::string(name), std::move(data)); });
  EXPECT_EQ(seen, (Stored{{"BG01.PDT", Numbers(500)}, {"RAW", {9, 8}}}));
  EXPECT_EQ(h.console.text(), "");
}

// Takes the archive by value, so the caller's copy stays unchanged and can serve several cases.
Bytes WithCount(Bytes archive, uint32_t count) {
  StoreU32(archive, kPaclCountOffset, count);
  return archive;
}

// A count with its top bit set is treated as no members at all, whereas 0x7FFFFFFF, the largest
// without it, is accepted and read until the file ends, as DamageCases shows.
TEST(PaclArchive, PassesOverFilesWithoutMembersSilently) {
  const Bytes one_member = WritePaclArchive({{"A", {1}}});
  Bytes wrong_terminator = one_member;
  wrong_terminator[4] = 'X';
  const std::pair<std::string, Bytes> cases[] = {
      {"the magic followed by another byte than zero", wrong_terminator},
      {"a count of 0", WithCount(one_member, 0)},
      {"a count with its top bit set", WithCount(one_member, 0x80000000)},
      {"a count of -1", WithCount(one_member, 0xFFFFFFFF)},
      {"three bytes", {'P', 'A', 'C'}},
      {"an empty file", {}},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    ReaderHarness h(testing::GameOn::kMemory);
    h.WriteGameFile("arc.pak", bytes);
    ReadPaclArchive(h.context, h.game() + "arc.pak");
    ReadPaclArchive(h.context, h.game() + "missing.pak");
    EXPECT_EQ(h.console.text(), "");
    EXPECT_TRUE(h.Finish().entries.empty());
  }
}

// One damaged archive with the exact console text and the entries it must still yield.
struct DamageCase {
  std::string what;
  Bytes archive;
  std::string console;
  Stored stored;  // in adding order
};

std::vector<DamageCase> DamageCases() {
  const std::vector<PaclMember> three = {{"a", Text("first")}, {"b", Text("second")}, {"c", Text("third one")}};
  const Bytes whole = WritePaclArchive(three);
  // "third one" is 9 bytes long and ends the file. With a 32-byte header and three 32-byte records
  // the data begin at 128, so the members lie at 128, 133 and 139, and the file is 148 bytes long.
  const size_t c_offset = whole.size() - 9;

  // Record positions count from 0, so this patches the second member, while the console counts
  // records from 1.
  Bytes b_past_end = whole;
  StoreU32(b_past_end, PaclRecordPosition(1) + kPaclMemberOffsetOffset, static_cast<uint32_t>(whole.size() + 100));
  // 0xFFFFFFF0 + 0x20 is 0x100000010, which 32 bits would cut to 0x10, a place inside the file.
  // The end has to be worked out in a wider type for the member to be skipped.
  Bytes b_wraps = whole;
  StoreU32(b_wraps, PaclRecordPosition(1) + kPaclMemberOffsetOffset, 0xFFFFFFF0);
  StoreU32(b_wraps, PaclRecordPosition(1) + kPaclMemberSizeOffset, 0x20);
  Bytes empty_far = WritePaclArchive({{"a", Text("first")}, {"none", {}}});
  StoreU32(empty_far, PaclRecordPosition(1) + kPaclMemberOffsetOffset, 0x7FFFFFFF);

  // The stream stays intact and only the claimed size is raised, so the member is kept in its
  // packed form, unlike one whose data are missing.
  Bytes huge = PackCompress(Text("tiny"));
  StoreU32(huge, kPackUnpackedSizeOffset, 0xFFFFFFF0);
  // Without member data the file ends right behind its second record, at byte 96, so any higher
  // count runs out of records at the third.
  const Bytes two_empty = WritePaclArchive({{"a", {}}, {"b", {}}});
  // Found by hand: 4 GiB - 1 claimed by a 546 MB stream that breaks at its
  // first item took 6 minutes and 8.45 GB, to store zeros. The same in
  // small: 20 MiB claimed, plausible for a 3 MiB stream, none written.
  Bytes breaks_at_once(kPackHeaderSize + (3u << 20));
  std::copy(kPackMagic.begin(), kPackMagic.end(), breaks_at_once.begin());
  // 20 MiB is under the limit of 8 * 3 MiB plus slack, so the size check lets it through and only
  // the broken stream can give it away.
  StoreU32(breaks_at_once, kPackUnpackedSizeOffset, 20u << 20);
  // The packed size covers the whole stream, so it is the bad reference and not a spent budget
  // that ends the decoding.
  StoreU32(breaks_at_once, kPackPackedSizeOffset, static_cast<uint32_t>(breaks_at_once.size()));
  breaks_at_once[kPackHeaderSize + 1] = 0x10;  // flags 0, then a reference 2 bytes back from nothing

  // In the second case the file is cut at 96 + 10 = 106 bytes: two records are whole, but the data
  // they point to, from 128 on, are gone. Reading goes on after a skipped member and stops only at
  // a record that is not all there.
  return {
      {"cut inside the last member's data",
       Bytes(whole.begin(), whole.end() - 1),
       "  Add 'A'\n  Add 'B'\n  Skip 'C': its 9 bytes at offset " + std::to_string(c_offset) +
           " run past the end of 'arc.pak'\n",
       {{"A", Text("first")}, {"B", Text("second")}}},
      {"cut inside the record table",
       Bytes(whole.begin(), whole.begin() + PaclRecordPosition(2) + 10),
       "  Skip 'A': its 5 bytes at offset 128 run past the end of 'arc.pak'\n"
       "  Skip 'B': its 6 bytes at offset 133 run past the end of 'arc.pak'\n"
       "  'arc.pak' ends before member record 3 of 3: the rest are left out\n",
       {}},
      {"a count past the records the file holds",
       WithCount(two_empty, 3),
       "  Add 'A'\n  Add 'B'\n  'arc.pak' ends before member record 3 of 3: the rest are left out\n",
       {{"A", {}}, {"B", {}}}},
      {"the largest count",
       WithCount(two_empty, 0x7FFFFFFF),
       "  Add 'A'\n  Add 'B'\n  'arc.pak' ends before member record 3 of 2147483647: the rest are left out\n",
       {{"A", {}}, {"B", {}}}},
      {"an offset past the end",
       b_past_end,
       "  Add 'A'\n  Skip 'B': its 6 bytes at offset " + std::to_string(whole.size() + 100) +
           " run past the end of 'arc.pak'\n  Add 'C'\n",
       {{"A", Text("first")}, {"C", Text("third one")}}},
      {"offset and size that pass 4 GiB together",
       b_wraps,
       "  Add 'A'\n  Skip 'B': its 32 bytes at offset 4294967280 run past the end of 'arc.pak'\n  Add 'C'\n",
       {{"A", Text("first")}, {"C", Text("third one")}}},
      {"a member of size 0 reads nothing, wherever its offset points",
       empty_far,
       "  Add 'A'\n  Add 'NONE'\n",
       {{"A", Text("first")}, {"NONE", {}}}},
      {"PACK data claiming more than their stream could give are stored as read",
       WritePaclArchive({{"big.txt", huge}, {"b", Text("next")}}),
       "  Store 'BIG.TXT' as read: its PACK header claims 4294967280 bytes, more than its " +
           std::to_string(huge.size()) + " bytes can hold\n  Add 'BIG.TXT'\n  Add 'B'\n",
       {{"BIG.TXT", huge}, {"B", Text("next")}}},
      {"PACK data whose stream breaks long before its claim are left out, never allocated",
       WritePaclArchive({{"zeros.txt", breaks_at_once}, {"b", Text("next")}}),
       "  Add 'B'\n",
       {{"B", Text("next")}}},
  };
}

TEST(PaclArchive, StoresOnlyWhatADamagedArchiveHoldsWhole) {
  // The loop keeps the returned vector alive until it ends, so c stays valid throughout.
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.what);
    ReaderHarness h(testing::GameOn::kMemory);
    h.WriteGameFile("arc.pak", c.archive);
    ReadPaclArchive(h.context, h.game() + "arc.pak");
    EXPECT_EQ(h.console.text(), c.console);
    EXPECT_EQ(EntriesOf(h.Finish()), InIndexOrder(c.stored));
  }
}

}  // namespace
}  // namespace keldor
