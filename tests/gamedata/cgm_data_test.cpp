/*
 * Checks how ReadCgmData turns a 32-byte header and the scrambled PACK body behind it into one
 * package entry. Each test puts files into the in-memory game folder of a ReaderHarness, runs the
 * reader on a path, then compares the console text and the package that Finish returns. The first
 * test builds its file with WriteCgmFile, the second scrambles one by hand, and the third feeds
 * files that must leave the package empty.
 */
#include "gamedata/cgm_data.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/byte_reader.h"
#include "gamedata/pack_decode.h"
#include "support/cgm_writer.h"
#include "support/pack_writer.h"
#include "support/reader_harness.h"

namespace keldor {
namespace {

using testing::ReaderHarness;
using testing::WriteCgmFile;
using testing::WriteCgmFileRaw;
using Bytes = std::vector<uint8_t>;

// The fixed seed gives the same bytes on each run, so the packed size the first test asserts stays
// the same too.
Bytes Noise(size_t size) {
  std::mt19937 random(11);
  Bytes out(size);
  for (uint8_t& byte : out) byte = static_cast<uint8_t>(random());
  return out;
}

// These 26 bytes follow the 6 bytes of magic. They run from 0xA0 to 0xB9 without repeating, so a
// lost or shifted header byte shows up.
Bytes HeaderRest() {
  Bytes rest(26);
  for (size_t i = 0; i < rest.size(); ++i) rest[i] = static_cast<uint8_t>(0xA0 + i);
  return rest;
}

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ReadCgmData, StoresTheHeaderAsReadThenTheBodyDecoded) {
  // Noise packs badly, so the scrambled body runs through the table many times.
  const Bytes body = Join(Noise(3000), Bytes(5000, 7));
  const Bytes file = WriteCgmFile(HeaderRest(), body);
  ASSERT_GT(file.size(), 32u + 3 * 256);
  ReaderHarness h(testing::GameOn::kMemory);
  h.WriteGameFile("Dat/CgMode.dat", file);
  h.WriteGameFile("cg_mode_data_file.dat", file);

  const std::string path = h.game() + "dat\\cgmode.DAT";
  ReadCgmData(h.context, path);
  EXPECT_EQ(path, h.game() + "dat\\cgmode.DAT");  // the caller's path is left as it was
  const std::string long_path = h.game() + "cg_mode_data_file.dat";
  ReadCgmData(h.context, long_path);

  // The console gives the whole upper-cased name, while the package entry keeps only its first 15
  // bytes.
  EXPECT_EQ(h.console.text(), "  Add 'CGMODE.DAT'\n  Add 'CG_MODE_DATA_FILE.DAT'\n");
  const testing::PackageForTests package = h.Finish();
  ASSERT_EQ(package.entries.size(), 2u);
  const Bytes expected = Join(Bytes(file.begin(), file.begin() + 32), body);
  EXPECT_EQ(package.entries[0].name, "CGMODE.DAT");
  EXPECT_EQ(package.entries[1].name, "CG_MODE_DATA_FI");
  for (const auto& entry : package.entries) EXPECT_EQ(entry.data, expected);
}

TEST(ReadCgmData, DescramblesFromTheFirstBodyByteWithTheEngineTable) {
  // The first table entries, written out: 8b e5 5d c3 a1 e0 30 44 00 85 c0 74 09 5f 5e 33 c0 5b 8b e5.
  const Bytes table_start = {0x8b, 0xe5, 0x5d, 0xc3, 0xa1, 0xe0, 0x30, 0x44, 0x00, 0x85,
                             0xc0, 0x74, 0x09, 0x5f, 0x5e, 0x33, 0xc0, 0x5b, 0x8b, 0xe5};
  // The header claims 3 bytes unpacked and 20 packed, itself included; the top three bits of the
  // flag byte 0xE0 mark three literals.
  const Bytes pack = {'P', 'A', 'C', 'K', 0, 0, 0, 0, 3, 0, 0, 0, 20, 0, 0, 0, 0xE0, 'a', 'b', 'c'};
  Bytes file = {'C', 'G', 'M', 'D', 'T', 0};
  file.resize(32, 'h');
  // The table index counts from the start of the body, not of the file: 'P' (0x50) meets 0x8b and
  // is stored as 0xDB at offset 32.
  for (size_t j = 0; j < pack.size(); ++j) file.push_back(static_cast<uint8_t>(pack[j] ^ table_start[j]));

  ReaderHarness h(testing::GameOn::kMemory);
  h.WriteGameFile("cgm.dat", file);
  std::string path = h.game() + "cgm.dat";
  ReadCgmData(h.context, path);
  const testing::PackageForTests package = h.Finish();
  ASSERT_EQ(package.entries.size(), 1u);
  EXPECT_EQ(package.entries[0].data, Join(Bytes(file.begin(), file.begin() + 32), {'a', 'b', 'c'}));
}

TEST(ReadCgmData, StoresNothingForFilesItCannotUse) {
  // Real PACK data in which only the claimed size is changed, so the size check alone can refuse
  // it.
  Bytes huge = testing::PackCompress(Bytes(100, 1));
  StoreU32(huge, kPackUnpackedSizeOffset, 0xFFFFFFF0);
  Bytes other_magic = WriteCgmFile(HeaderRest(), Bytes(10, 1));
  other_magic[5] = 'X';
  // A file without the whole six-byte magic is passed over silently; once the magic fits, an
  // unusable body is reported with its reason.
  const std::pair<Bytes, std::string> cases[] = {
      {other_magic, ""},
      {Bytes{'C', 'G', 'M'}, ""},
      {WriteCgmFileRaw(HeaderRest(), {}), "  Skip 'CGM.DAT': no body behind its 32-byte header\n"},
      {WriteCgmFileRaw(HeaderRest(), Bytes(100, 'J')), "  Skip 'CGM.DAT': its body is not PACK data\n"},
      {WriteCgmFileRaw(HeaderRest(), Bytes{'P', 'A', 'C', 'K', 0, 0, 0, 0, 1, 0, 0, 0, 17, 0, 0}),
       "  Skip 'CGM.DAT': its body is not PACK data\n"},
      {WriteCgmFileRaw(HeaderRest(), huge),
       "  Skip 'CGM.DAT': its PACK header claims 4294967280 bytes, more than its " + std::to_string(huge.size()) +
           " bytes can hold\n"},
  };
  for (const auto& [file, console] : cases) {
    SCOPED_TRACE(console);
    ReaderHarness h(testing::GameOn::kMemory);
    h.WriteGameFile("cgm.dat", file);
    std::string path = h.game() + "cgm.dat";
    ReadCgmData(h.context, path);
    std::string missing = h.game() + "none.dat";
    ReadCgmData(h.context, missing);
    EXPECT_EQ(h.console.text(), console);
    EXPECT_TRUE(h.Finish().entries.empty());
  }
}

}  // namespace
}  // namespace keldor
