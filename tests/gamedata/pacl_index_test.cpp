// The quick look into an archive must name the members the full walk hands
// on and give the start of the very data it hands on, PACK data decoded.
#include "gamedata/pacl_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "gamedata/pacl_archive.h"
#include "support/pack_writer.h"
#include "support/pacl_writer.h"
#include "support/reader_harness.h"

namespace keldor {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Numbers(size_t size, unsigned seed) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>((i * i + seed) / 7);
  return out;
}

TEST(PaclIndex, GivesTheStartOfWhatTheWalkHandsOn) {
  constexpr size_t kHead = 100;
  Bytes archive = testing::WritePaclArchive({
      {"plain.bin", Numbers(5000, 1)},
      {"packed.bin", testing::PackCompress(Numbers(5000, 2))},
      {"short.bin", Numbers(10, 3)},
      {"empty.bin", {}},
      {"cut.bin", Numbers(300, 4)},
  });
  // The last member's data now run past the end of the file: both leave it out.
  archive.resize(archive.size() - 10);
  testing::ReaderHarness harness(testing::GameOn::kMemory);
  harness.WriteGameFile("ARC.PAK", archive);

  std::vector<std::pair<std::string, Bytes>> walked;
  WalkPaclArchive(harness.context, harness.game() + "ARC.PAK", [&walked](std::string_view name, Bytes data) {
    walked.emplace_back(std::string(name), std::move(data));
  });
  const std::vector<PaclMemberHead> heads = ReadPaclMemberHeads(harness.game() + "ARC.PAK", kHead, harness.memory);

  ASSERT_EQ(heads.size(), walked.size());
  ASSERT_EQ(heads.size(), 4u);
  for (size_t i = 0; i < heads.size(); ++i) {
    EXPECT_EQ(heads[i].name, walked[i].first);
    const Bytes& data = walked[i].second;
    EXPECT_EQ(heads[i].head, Bytes(data.begin(), data.begin() + static_cast<long>(std::min(data.size(), kHead))))
        << heads[i].name;
  }
}

TEST(PaclIndex, NoArchiveGivesNoMembers) {
  testing::ReaderHarness harness(testing::GameOn::kMemory);
  harness.WriteGameFile("NOT.PAK", std::string_view("PACK but not PACL"));
  EXPECT_TRUE(ReadPaclMemberHeads(harness.game() + "NOT.PAK", 16, harness.memory).empty());
  EXPECT_TRUE(ReadPaclMemberHeads(harness.game() + "MISSING.PAK", 16, harness.memory).empty());
}

}  // namespace
}  // namespace keldor
