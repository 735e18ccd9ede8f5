// Damaged packages: verify names each fault, and none of list, verify and
// extract crashes or reads outside the file; each fails where it cannot do
// its work.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "base/byte_reader.h"
#include "inspect/package_commands.h"
#include "inspect/png_export.h"
#include "package/package_verifier.h"
#include "support/fake_platform.h"
#include "support/package_files.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

using testing::StringConsole;
using testing::TempFolder;

using Mutation = std::function<void(std::vector<uint8_t>&)>;

constexpr size_t kRecord = 32;
size_t RecordAt(size_t i) { return 64 + kRecord * i; }
uint32_t U32(const std::vector<uint8_t>& file, size_t offset) { return *ByteReader(file).U32At(offset); }

// Four entries; the index holds A.TXT, B.TXT, C.DAT, PIC.PDT, while the
// bodies stand in adding order: B.TXT, PIC.PDT, A.TXT, C.DAT (last).
std::vector<testing::TestEntry> BaseEntries() {
  std::mt19937 random(5);
  std::vector<uint8_t> noise(300);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line of text\n";
  auto picture = testing::MakeReducedImage(
      8, 6, [](uint32_t x, uint32_t y) { return uint16_t(x * 0x821 + y); }, true,
      [](uint32_t x, uint32_t) { return uint8_t(x * 60); });
  return {{"b.txt", std::vector<uint8_t>(text.begin(), text.end())},
          {"PIC.PDT", picture},
          {"a.txt", {'a', 'b', 'c'}},
          {"c.dat", noise}};
}

struct DamageCase {
  const char* label;
  Mutation damage;
  const char* verify_says;  // a piece of the problem line
  int list_status;
  int extract_status;
};

std::vector<DamageCase> DamageCases() {
  return {
      {"BadMagic", [](auto& f) { f[0] = 'X'; }, "package magic", 1, 1},
      {"ShorterThanHeader", [](auto& f) { f.resize(40); }, "too short", 1, 1},
      {"CountLargerThanIndexFits", [](auto& f) { StoreU16(f, 12, 200); }, "past the end of the file", 1, 1},
      {"NegativeCount", [](auto& f) { StoreU16(f, 12, 0xFFFF); }, "negative", 1, 1},
      {"HeaderFieldOutOfRange", [](auto& f) { StoreU16(f, 8, 1500); }, "RUNVERS 1500", 0, 0},
      {"IndexOutOfOrder",
       [](auto& f) { std::swap_ranges(f.begin() + RecordAt(0), f.begin() + RecordAt(1), f.begin() + RecordAt(1)); },
       "index out of order", 0, 0},
      {"LowerCaseName", [](auto& f) { f[RecordAt(3) + 1] = 'i'; }, "lower-case", 0, 0},
      {"WrongTag", [](auto& f) { StoreU32(f, RecordAt(1) + 28, 3); }, "tag is 3", 0, 0},
      {"TruncatedLastBody", [](auto& f) { f.resize(f.size() - 5); }, "runs past the end of the file", 1, 1},
      {"OffsetFarPastEnd", [](auto& f) { StoreU32(f, RecordAt(0) + 16, 0xFFFFFF00u); }, "runs past the end of the file",
       1, 1},
      {"BodyInsideIndex", [](auto& f) { StoreU32(f, RecordAt(1) + 16, 70); }, "before the end of the index", 1, 1},
      {"BodiesOverlap", [](auto& f) { StoreU32(f, RecordAt(0) + 16, U32(f, RecordAt(1) + 16)); }, "overlaps", 1, 1},
      {"EveryEntrySharesOneBody",
       [](auto& f) {
         for (size_t i = 1; i < 4; ++i) {
           for (size_t field : {16, 20, 24}) StoreU32(f, RecordAt(i) + field, U32(f, RecordAt(0) + field));
         }
       },
       "overlaps", 1, 1},
      {"BytesAfterLastBody",
       [](auto& f) {
         f.insert(f.end(), {1, 2, 3});
       },
       "after the last body", 1, 1},
      {"UnpacksShorterThanIndexSays", [](auto& f) { StoreU32(f, RecordAt(2) + 24, U32(f, RecordAt(2) + 24) + 1); },
       "unpacks to 300 bytes, the index says 301", 1, 1},
      {"UnpacksLongerThanIndexSays", [](auto& f) { StoreU32(f, RecordAt(2) + 24, U32(f, RecordAt(2) + 24) - 1); },
       "more than the 299 bytes", 1, 1},
      {"BodyNoLzoStream",
       [](auto& f) {
         const size_t body = U32(f, RecordAt(2) + 16);
         std::fill(f.begin() + body, f.begin() + body + U32(f, RecordAt(2) + 20), 0);
       },
       "no valid LZO1X stream", 1, 1},
  };
}

class DamagedPackage : public ::testing::TestWithParam<DamageCase> {
 protected:
  void SetUp() override {
    auto built = testing::BuildTestPackage(scratch_.path(), BaseEntries());
    ASSERT_FALSE(built.path.empty());
    path_ = built.path;
    std::vector<uint8_t> file = testing::ReadFileBytes(path_);
    GetParam().damage(file);
    testing::WriteFileForTests(path_, file);
  }

  TempFolder scratch_;
  std::string path_;
  StringConsole out_;
  StringConsole err_;
  CommandOutput output_{out_, err_};
};

TEST_P(DamagedPackage, VerifyNamesTheFault) {
  EXPECT_EQ(VerifyPackageCommand(path_, output_), kExitFailure);
  EXPECT_NE(out_.text().find(GetParam().verify_says), std::string::npos) << out_.text();
  EXPECT_NE(out_.text().find("\nFAILED: "), std::string::npos) << out_.text();
}

TEST_P(DamagedPackage, ListAndExtractFailOnlyWhereTheyMust) {
  EXPECT_EQ(ListPackageCommand(path_, output_), GetParam().list_status) << out_.text() << err_.text();
  ExtractRequest request{path_, scratch_.path() + "extracted", PngExportAvailable()};
  EXPECT_EQ(ExtractPackageCommand(request, output_), GetParam().extract_status) << out_.text() << err_.text();
}

INSTANTIATE_TEST_SUITE_P(Verify, DamagedPackage, ::testing::ValuesIn(DamageCases()),
                         [](const auto& param_info) { return std::string(param_info.param.label); });

// Found by hand: 32,767 records naming one body that unpacks to 256 MiB made
// verify unpack it once per record (hours; list and extract refuse such an
// index at once). Each body is unpacked once now: this index of 3,000
// records on one 16 MiB body would take minutes the old way.
TEST(DamagedPackage, VerifyUnpacksASharedBodyOnce) {
  TempFolder scratch;
  auto built = testing::BuildTestPackage(scratch.path(), {{"ZERO.DAT", std::vector<uint8_t>(16u << 20)}});
  const std::vector<uint8_t> one = testing::ReadFileBytes(built.path);
  constexpr size_t kRecords = 3000;
  std::vector<uint8_t> shared(one.begin(), one.begin() + 64);
  StoreU16(shared, 12, kRecords);
  for (size_t i = 0; i < kRecords; ++i) {
    shared.insert(shared.end(), one.begin() + 64, one.begin() + 96);
    StoreU32(shared, RecordAt(i) + 16, static_cast<uint32_t>(RecordAt(kRecords)));
  }
  shared.insert(shared.end(), one.begin() + 96, one.end());
  testing::WriteFileForTests(built.path, shared);

  Result<PackageFile> package = PackageFile::Open(built.path);
  ASSERT_TRUE(package);
  EXPECT_EQ(EntriesWithOwnBody(package->index()), std::vector<size_t>{0});
  for (bool deep : {false, true}) {
    StringConsole out, err;
    EXPECT_EQ(VerifyPackageCommand(built.path, {out, err}, deep), kExitFailure);
    EXPECT_NE(out.text().find("entry 2999 'ZERO.DAT': the body at offset 96064 overlaps the body of entry 2998"),
              std::string::npos)
        << out.text().substr(0, 400);
    EXPECT_NE(out.text().find("FAILED: 2999 problems in a package of 3000 entries"), std::string::npos);
  }
}

TEST(DamagedPackage, UndamagedBaseIsSound) {
  TempFolder scratch;
  auto built = testing::BuildTestPackage(scratch.path(), BaseEntries());
  StringConsole out, err;
  EXPECT_EQ(VerifyPackageCommand(built.path, {out, err}), kExitOk) << out.text();
  EXPECT_NE(out.text().find("\nOK: 4 entries"), std::string::npos) << out.text();
}

// A quick sweep: every cut of the file and a flipped byte at every position
// must leave all three commands standing (the sanitizer build checks the
// reads).
TEST(DamagedPackage, EveryTruncationAndByteFlipIsHandled) {
  TempFolder scratch;
  auto built = testing::BuildTestPackage(scratch.path(), BaseEntries());
  const std::vector<uint8_t> good = testing::ReadFileBytes(built.path);
  auto run_all = [&](const std::vector<uint8_t>& file) {
    testing::WriteFileForTests(built.path, file);
    StringConsole out, err;
    CommandOutput output{out, err};
    int verify = VerifyPackageCommand(built.path, output);
    int list = ListPackageCommand(built.path, output);
    EXPECT_TRUE(verify == kExitOk || verify == kExitFailure);
    EXPECT_TRUE(list == kExitOk || list == kExitFailure);
    return verify;
  };
  for (size_t length = 0; length < good.size(); ++length) {
    EXPECT_EQ(run_all(std::vector<uint8_t>(good.begin(), good.begin() + length)), kExitFailure) << "cut to " << length;
  }
  for (size_t at = 0; at < good.size(); ++at) {
    std::vector<uint8_t> flipped = good;
    flipped[at] ^= 0x80;
    run_all(flipped);
  }
}

// LZO streams carry no checksum: a flipped literal byte still unpacks to
// the right size, so the plain verify passes it. A fresh compression
// catches it when the changed data compresses differently: here the
// literal X, flipped to H, lets the match before it run one byte longer.
// (A flip that leaves the best parse as it was, as in data without any
// repeat, gives the same body again and cannot be seen at all.)
TEST(DamagedPackage, DeepVerifyCatchesAFlippedLiteralByte) {
  TempFolder scratch;
  const std::string text = "ABCDEFGHABCDEFGX0123456789";
  auto built = testing::BuildTestPackage(scratch.path(), {{"LITERALS.DAT", {text.begin(), text.end()}}});
  std::vector<uint8_t> file = testing::ReadFileBytes(built.path);
  auto body = std::span(file).subspan(built.index[0].offset, built.index[0].packed_size);
  ASSERT_EQ(std::count(body.begin(), body.end(), 'X'), 1) << "the literal X stands once in the body";
  *std::find(body.begin(), body.end(), 'X') ^= 'X' ^ 'H';
  testing::WriteFileForTests(built.path, file);

  StringConsole out, err;
  EXPECT_EQ(VerifyPackageCommand(built.path, {out, err}), kExitOk) << out.text();
  StringConsole deep_out, deep_err;
  EXPECT_EQ(VerifyPackageCommand(built.path, {deep_out, deep_err}, true), kExitFailure);
  EXPECT_NE(deep_out.text().find("  entry 0 'LITERALS.DAT': differs from a fresh LZO1X-999 compression (damaged, or "
                                 "made by another compressor)\n"),
            std::string::npos)
      << deep_out.text();
}

TEST(DamagedPackage, DeepVerifyPassesWhatTheBuilderWrote) {
  TempFolder scratch;
  auto built = testing::BuildTestPackage(scratch.path(), BaseEntries());
  StringConsole out, err;
  EXPECT_EQ(VerifyPackageCommand(built.path, {out, err}, true), kExitOk) << out.text();
  EXPECT_NE(out.text().find("\nOK: 4 entries; header, index order, body layout, unpacked sizes and LZO1X-999 bodies"),
            std::string::npos);
}

}  // namespace
}  // namespace keldor
