// The package reader and verify against the builder: whatever the builder
// writes, the reader gives back record for record and byte for byte, and
// verify finds nothing to complain about.
#include "package/package_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "package/compression_pipeline.h"
#include "package/package_verifier.h"
#include "support/package_files.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

using testing::BuildTestPackage;
using testing::TempFolder;
using testing::TestEntry;

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

struct BuilderCase {
  const char* label;
  std::vector<TestEntry> entries;
};

std::vector<BuilderCase> BuilderCases() {
  return {
      {"Empty", {}},
      {"OneEntry", {{"a.txt", Bytes("hello hello hello")}}},
      // Bodies stand in adding order, the index in name order.
      {"TwoOutOfOrder", {{"b.txt", Bytes("0123456789")}, {"A.TXT", Bytes("abcdefghijklmnopqrst")}}},
      {"EqualNamesKeepAddingOrder", {{"same", Bytes("first")}, {"SAME", Bytes("second")}, {"Same", {}}}},
      {"NamesCutAndSorted",
       {{"exactly15bytes.", Bytes("x")},
        {"sixteen_bytes.ab", Bytes("y")},
        {"AB", Bytes("z")},
        {"ABC", {}},
        {"A.B", {}},
        {"A0", {}},
        {"Z", {}},
        {"_", {}},
        {"\x83\x63\x83\x5C", Bytes("katakana")}}},
      {"EmptyData", {{"EMPTY", {}}}},
      // Incompressible data, and data that grows far past the copy block when unpacked.
      {"LargeBodies", {{"NOISE.BIN", RandomBytes(70000, 7)}, {"ZEROS.BIN", std::vector<uint8_t>(3'000'000, 0)}}},
  };
}

class PackageRoundTrip : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(PackageRoundTrip, ReaderGivesBackWhatTheBuilderWrote) {
  TempFolder scratch;
  auto built = BuildTestPackage(scratch.path(), GetParam().entries);
  ASSERT_FALSE(built.path.empty());

  auto opened = PackageFile::Open(built.path);
  ASSERT_TRUE(opened) << opened.error();
  PackageFile& package = *opened;
  const PackageIndex& index = package.index();

  PackageHeader expected_header = testing::TestHeader();
  expected_header.entry_count = static_cast<int16_t>(GetParam().entries.size());
  EXPECT_EQ(index.header.Serialize(), expected_header.Serialize());

  ASSERT_EQ(index.entries.size(), built.index.size());
  for (size_t i = 0; i < index.entries.size(); ++i) {
    EXPECT_EQ(index.entries[i].Serialize(), built.index[i].Serialize()) << "record " << i;
  }

  // The bodies stand in adding order, so the records sorted by offset name
  // the entries in the order they were added.
  std::vector<PackageEntry> by_offset = index.entries;
  std::stable_sort(by_offset.begin(), by_offset.end(),
                   [](const PackageEntry& a, const PackageEntry& b) { return a.offset < b.offset; });
  for (size_t k = 0; k < by_offset.size(); ++k) {
    UnpackedBody body = package.Unpack(by_offset[k]);
    ASSERT_TRUE(body) << body.error();
    EXPECT_EQ(*body, GetParam().entries[k].data) << "entry added as " << GetParam().entries[k].name;
  }

  EXPECT_EQ(VerifyPackage(package), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Builder, PackageRoundTrip, ::testing::ValuesIn(BuilderCases()),
                         [](const auto& param_info) { return std::string(param_info.param.label); });

TEST(PackageIndex, ParsesFromBytesAlone) {
  TempFolder scratch;
  auto built = BuildTestPackage(scratch.path(), {{"b.txt", Bytes("0123456789")}, {"A.TXT", Bytes("x")}});
  std::vector<uint8_t> file = testing::ReadFileBytes(built.path);

  Result<PackageIndex> parsed = ParsePackageIndex(file, file.size());
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->bodies_start(), 128u);
  EXPECT_EQ(parsed->entries[0].name_text(), "A.TXT");
  EXPECT_EQ(parsed->entries[1].offset, 128u);

  // Only the first 64 + 32 x count bytes are needed; fewer are refused.
  EXPECT_TRUE(ParsePackageIndex(std::span(file).first(128), file.size()));
  EXPECT_FALSE(ParsePackageIndex(std::span(file).first(127), file.size()));
}

TEST(UnpackBody, RefusesSizesNoBodyCouldReach) {
  // An unpacked_size far beyond what LZO1X can expand a body to is refused
  // before memory is reserved for it.
  std::vector<uint8_t> tiny{0x11, 0x00, 0x00};  // LZO1X end of stream alone
  EXPECT_TRUE(UnpackBody(tiny, 0));
  UnpackedBody huge = UnpackBody(tiny, 0xFFFFFFFFu);
  EXPECT_EQ(huge.kind(), ErrorKind::kWrongSize);
  EXPECT_NE(huge.error().find("cannot unpack"), std::string::npos) << huge.error();
}

TEST(UnpackHead, GivesTheDataStartAndChecksWhatItDecodes) {
  // Text with long repeats: its matches reach past a 32-byte head, which the
  // decoder then leaves short and the whole body is decoded instead.
  std::string text;
  for (int i = 0; text.size() < 20000; ++i) text += "entry " + std::to_string(i % 7) + "; ";
  const std::vector<uint8_t> data(text.begin(), text.end());
  std::vector<uint8_t> work;
  const CompressedBody body = CompressLzo1x999(data, work);
  ASSERT_TRUE(body);
  const auto size = static_cast<uint32_t>(data.size());
  for (size_t count : {size_t{1}, size_t{32}, size_t{100}, size_t{5000}, data.size(), data.size() + 10}) {
    UnpackedBody head = UnpackHead(*body, size, count);
    ASSERT_TRUE(head) << count << ": " << head.error();
    const size_t expected = std::min(count, data.size());
    EXPECT_TRUE(std::equal(head->begin(), head->end(), data.begin(), data.begin() + expected)) << count;
    EXPECT_EQ(head->size(), expected) << count;
  }
  // A body that is no LZO1X stream fails as the whole decoder says.
  const std::vector<uint8_t> broken(body->size(), 0xFF);
  EXPECT_EQ(UnpackHead(broken, size, 32).kind(), UnpackBody(broken, size).kind());
  EXPECT_FALSE(UnpackHead(broken, size, 32));
}

TEST(UnpackBody, OnA32BitSystemFourGibibytesAreNoMemoryNotZero) {
  // 16 MiB of body may unpack to 4 GiB - 1 bytes; with the spare byte that is
  // 4 GiB, which a 32-bit size cut to 0: the body was then reported as one
  // that unpacks to too much. The web leg runs this on WebAssembly.
  if constexpr (sizeof(size_t) > sizeof(uint32_t)) {
    GTEST_SKIP() << "4 GiB is a size on this system; reserving it is not the test's to do";
  } else {
    // The room now grows as the stream yields, so these zeros, which are no
    // stream, are told as such at once: neither a size cut to 0 nor 4 GiB
    // reserved first.
    const std::vector<uint8_t> body(size_t{16} << 20);
    UnpackedBody result = UnpackBody(body, 0xFFFFFFFFu);
    EXPECT_EQ(result.kind(), ErrorKind::kNotLzo) << result.error();
  }
}

}  // namespace
}  // namespace keldor
