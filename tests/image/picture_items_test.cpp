/*
 * Runs the PDT folder reader and the PACL archive reader on small game trees and compares two
 * results: the console text, which fixes the order of the Add and Skip lines, and the package
 * entries, which fix the stored names and bytes. Expected bytes come from ConvertPdt rather than
 * from stored images, so the tests show which mode a picture gets, not whether its pixels are
 * right. Game files must be written before a reader runs, and the console is checked before Finish
 * hands over the package.
 */
#include "image/picture_items.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/byte_reader.h"
#include "base/messages.h"
#include "convert/kind_table.h"
#include "gamedata/pacl_archive.h"
#include "image/half_size.h"
#include "support/pack_writer.h"
#include "support/pacl_writer.h"
#include "support/pdt_writer.h"
#include "support/reader_harness.h"

namespace keldor {
namespace {

using testing::EncodePdt24;
using testing::EncodePdtPalette;
using testing::MakeSamplePicture;
using testing::ReaderHarness;
using Bytes = std::vector<uint8_t>;
using Stored = std::map<std::string, Bytes>;

// The map sorts by name and emplace keeps the first of two entries with one name, so neither
// package order nor a duplicate shows here; order is left to the console text.
Stored EntriesOf(const testing::PackageForTests& package) {
  Stored stored;
  for (const auto& entry : package.entries) stored.emplace(entry.name, entry.data);
  return stored;
}

// A picture that fails to convert marks the test as failed but lets it go on with empty bytes, so
// the missing image is not dereferenced.
Bytes Reduced(const Bytes& pdt_file, ImageMode mode) {
  testing::IgnoredEvents events;
  auto image = ConvertPdt(pdt_file, mode, events);
  EXPECT_TRUE(image);
  return image ? image->bytes : Bytes{};
}

// The second COLKEY name has 21 characters while a stored name keeps 15, so it can match only when
// compared before the name is cut.
PictureModeNames Names() {
  PictureModeNames names;
  names.GRDAT = "SYSGRP.PDT";
  names.COLKEY[0] = "font.pdt";  // written in lower case: never matches
  names.COLKEY[1] = "CHARACTER_STAND01.PDT";
  return names;
}

// Pictures of both forms, with and without masks, one for each mode.
const Bytes kPlain = EncodePdt24(MakeSamplePicture(40, 30, 1, false));
// Sizes and seeds differ between the samples, so an entry holding another picture's data would not
// compare equal.
const Bytes kMasked = EncodePdtPalette(MakeSamplePicture(31, 20, 2, true, 100));
const Bytes kGrdat = EncodePdt24(MakeSamplePicture(24, 16, 3, true));
const Bytes kColKey = EncodePdtPalette(MakeSamplePicture(22, 18, 4, false, 50));
// The signature is right and only the length is wrong, so a check of the first bytes alone would
// let it through.
const Bytes kNotAPicture = {'P', 'D', 'T', '1', '0', 0, 1, 2};  // shorter than the header

TEST(ReadPdtFolder, ConvertsEveryPdtFileOfTheFolder) {
  ReaderHarness h(testing::GameOn::kMemory);
  h.WriteGameFile("Pics/bg01.pdt", kPlain);
  h.WriteGameFile("Pics/Mask.Pdt", kMasked);
  h.WriteGameFile("Pics/SysGrp.PDT", kGrdat);
  h.WriteGameFile("Pics/character_stand01.pdt", kColKey);
  h.WriteGameFile("Pics/font.pdt", kPlain);
  h.WriteGameFile("Pics/broken.pdt", kNotAPicture);
  h.WriteGameFile("Pics/readme.txt", "not a picture, not matched");
  h.MakeGameFolder("Pics/folder.pdt");

  // Written as "Pics" and asked for as "PICS\", so the lookup has to ignore case.
  ReadPdtFolder(h.context, h.game() + "PICS\\", Names());

  // Lines follow the upper-case names, not the order of writing: BROKEN.PDT was written sixth and
  // is reported second. The folder named folder.pdt gets no line, not even a Skip.
  EXPECT_EQ(h.console.text(),
            "  Add 'BG01.PDT'\n"
            "  Skip 'BROKEN.PDT': not a PDT picture\n"
            "  Add 'CHARACTER_STAND01.PDT'\n"
            "  Add 'FONT.PDT'\n"
            "  Add 'MASK.PDT'\n" +
                std::string(messages::kGrdatLine) + "  Add 'SYSGRP.PDT'\n");
  // CHARACTER_STAND01.PDT is matched by its full name, then stored under its first 15 characters.
  EXPECT_EQ(EntriesOf(h.Finish()), (Stored{
                                       {"BG01.PDT", Reduced(kPlain, ImageMode::Normal)},
                                       {"CHARACTER_STAND", Reduced(kColKey, ImageMode::ColKey)},
                                       {"FONT.PDT", Reduced(kPlain, ImageMode::Normal)},
                                       {"MASK.PDT", Reduced(kMasked, ImageMode::Normal)},
                                       {"SYSGRP.PDT", Reduced(kGrdat, ImageMode::Grdat)},
                                   }));
}

// Packed and raw members are mixed, so the reader has to tell for each one whether to decompress
// it.
TEST(ReadPdtArchive, ConvertsEveryMemberAfterPackDecode) {
  ReaderHarness h(testing::GameOn::kMemory);
  h.WriteGameFile("cg.pak", testing::WritePaclArchive({
                                {"sysgrp.pdt", testing::PackCompress(kGrdat)},
                                {"Mask.pdt", testing::PackCompress(kMasked)},
                                {"BG01.PDT", kPlain},
                                {"CHARACTER_STAND0", kColKey},  // the whole 16-byte field: no COLKEY match
                                {"text.txt", testing::PackCompress(kNotAPicture)},
                            }));

  ReadPdtArchive(h.context, h.game() + "CG.PAK", Names());

  // Members are reported in record order, unsorted. TEXT.TXT is tried and refused for its content,
  // whereas the folder reader passes over such a name in silence.
  EXPECT_EQ(h.console.text(), std::string(messages::kGrdatLine) +
                                  "  Add 'SYSGRP.PDT'\n"
                                  "  Add 'MASK.PDT'\n"
                                  "  Add 'BG01.PDT'\n"
                                  "  Add 'CHARACTER_STAND0'\n"
                                  "  Skip 'TEXT.TXT': not a PDT picture\n");
  // The stored name equals the one in the folder test, but the mode is Normal: the 16 characters
  // in the record are not the 21 of the setting.
  EXPECT_EQ(EntriesOf(h.Finish()), (Stored{
                                       {"SYSGRP.PDT", Reduced(kGrdat, ImageMode::Grdat)},
                                       {"MASK.PDT", Reduced(kMasked, ImageMode::Normal)},
                                       {"BG01.PDT", Reduced(kPlain, ImageMode::Normal)},
                                       {"CHARACTER_STAND", Reduced(kColKey, ImageMode::Normal)},
                                   }));
}

TEST(ReadPdtArchive, RecordsSharingAMemberAreLeftOut) {
  // Three records, the last two pointing into the first one's bytes.
  Bytes archive = testing::WritePaclArchive({{"A.PDT", kPlain}, {"B.PDT", kPlain}, {"C.PDT", kPlain}});
  // Record i starts at kPaclHeaderSize + i * kPaclRecordSize, so the patches below reach records 1
  // and 2. Only their offset fields change.
  const size_t first = kPaclHeaderSize;
  const uint32_t offset = *ByteReader(archive).U32At(first + kPaclMemberOffsetOffset);
  StoreU32(archive, first + kPaclRecordSize + kPaclMemberOffsetOffset, offset);
  // C starts 8 bytes inside A's data, so comparing offsets for equality would catch B but miss C.
  StoreU32(archive, first + 2 * kPaclRecordSize + kPaclMemberOffsetOffset, offset + 8);
  ReaderHarness h(testing::GameOn::kMemory);
  h.WriteGameFile("cg.pak", archive);

  ReadPdtArchive(h.context, h.game() + "CG.PAK", Names());

  const std::string at = std::to_string(offset);
  EXPECT_EQ(h.console.text(),
            "  Add 'A.PDT'\n"
            "  Skip 'B.PDT': its bytes at offset " +
                at +
                " are those of an earlier member of 'CG.PAK'\n"
                "  Skip 'C.PDT': its bytes at offset " +
                std::to_string(offset + 8) + " are those of an earlier member of 'CG.PAK'\n");
  EXPECT_EQ(EntriesOf(h.Finish()), (Stored{{"A.PDT", Reduced(kPlain, ImageMode::Normal)}}));
}

TEST(PictureItems, MissingSourcesAddNothing) {
  ReaderHarness h(testing::GameOn::kMemory);
  h.MakeGameFolder("empty");
  // The name contains ".pdt" but does not end in it, so it must not match.
  h.WriteGameFile("empty/picture.pdt.bak", kPlain);
  ReadPdtFolder(h.context, h.game() + "empty\\", Names());
  ReadPdtFolder(h.context, h.game() + "missing\\", Names());
  ReadPdtArchive(h.context, h.game() + "missing.pak", Names());
  // All three calls share one harness, so this one check covers the empty folder, the missing
  // folder and the missing archive.
  EXPECT_EQ(h.console.text(), "");
  EXPECT_TRUE(h.Finish().entries.empty());
}

TEST(PictureItems, KindTableBindsTheSettingsNames) {
  ReaderHarness h(testing::GameOn::kMemory);
  h.WriteGameFile("pdt/sysgrp.pdt", kGrdat);
  h.WriteGameFile("arc.pak", testing::WritePaclArchive({{"SYSGRP.PDT", kGrdat}}));
  ConversionSettings settings;
  settings.GRDAT = "SYSGRP.PDT";
  const std::vector<KindRow> table = MakeKindTable(h.context, settings);

  std::vector<std::string_view> kinds;
  for (const KindRow& row : table) kinds.push_back(row.kind);
  // The order matters beyond this check: the calls below pick PDTD and PDTF by their positions, 3
  // and 4.
  EXPECT_EQ(kinds, (std::vector<std::string_view>{"NORM", "NORD", "PACL", "PDTD", "PDTF", "CGMF"}));

  // The GRDAT name applies wherever it occurs: in a folder and in an archive.
  std::string folder = h.game() + "PDT\\";
  std::string archive = h.game() + "arc.pak";
  table[3].read(folder);
  table[4].read(archive);
  const std::string grdat_add = std::string(messages::kGrdatLine) + "  Add 'SYSGRP.PDT'\n";
  // The same text twice shows that the first match does not use up the GRDAT name.
  EXPECT_EQ(h.console.text(), grdat_add + grdat_add);
}

}  // namespace
}  // namespace keldor
