/*
 * Checks PackDecode against streams written by hand, against a second decoder on random and
 * damaged data, and against the output of PackCompress, whose references are then checked through
 * its packed sizes. A header that is incomplete, has the wrong magic or claims an implausible size
 * gives no value. Past those checks a broken stream still gives a value of the full unpacked size,
 * with zeros where nothing was decoded.
 */
#include "gamedata/pack_decode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/byte_reader.h"
#include "support/pack_reference.h"
#include "support/pack_writer.h"

namespace keldor {
namespace {

using testing::PackCompress;
using Bytes = std::vector<uint8_t>;

// Builds PACK data with both sizes taken as given, so a case can claim something its stream does
// not hold. The packed size counts the 16 header bytes: a stream of 4 bytes is described
// truthfully by 20.
Bytes PackData(uint32_t unpacked_size, uint32_t packed_size, const Bytes& stream) {
  Bytes data{'P', 'A', 'C', 'K', 0, 0, 0, 0};
  data.resize(kPackHeaderSize);
  StoreU32(data, 8, unpacked_size);
  StoreU32(data, 12, packed_size);
  data.insert(data.end(), stream.begin(), stream.end());
  return data;
}

Bytes Repeat(size_t count, uint8_t byte) { return Bytes(count, byte); }

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 4096 literals (bytes i * 7), then one reference of distance 4096, count 2.
Bytes FarReferenceStream() {
  // Each group of eight items needs its own flag byte, hence 512 flag bytes for 4096 literals.
  // With the last flag byte and the two-byte reference the stream is 4608 + 3 = 4611 bytes long.
  Bytes stream;
  for (size_t i = 0; i < 4096; ++i) {
    if (i % 8 == 0) stream.push_back(0xFF);
    stream.push_back(static_cast<uint8_t>(i * 7));
  }
  // Read as a little-endian number the reference is 0xFFF0: the upper 12 bits plus 1 give distance
  // 4096, the low 4 bits plus 2 give count 2.
  return Join(stream, {0x00, 0xF0, 0xFF});
}

Bytes FarReferenceOutput() {
  Bytes out;
  for (size_t i = 0; i < 4096; ++i) out.push_back(static_cast<uint8_t>(i * 7));
  // From output position 4096 the reference reaches back to position 0, so it repeats the first
  // two bytes, 0 and 7.
  return Join(out, {0, 7});
}

struct StreamCase {
  std::string what;
  Bytes data;
  Bytes expected;
};

// Flag bits are taken from the top, 1 for a literal and 0 for a reference. The budget is the
// packed size less 16, and flag bytes and items both use it up. In the case that goes below 0 it
// starts at 10: the first group takes 9, the next flag byte the last one, and the two-byte
// reference is still read, giving nine more 'H'.
TEST(PackDecode, DecodesHandWrittenStreams) {
  const StreamCase cases[] = {
      {"one literal, then distance 1 count 5 repeats it; the budget is used up exactly",
       PackData(6, 20, {0x80, 0x41, 0x03, 0x00}), Repeat(6, 0x41)},
      {"0x0F 0x00 is distance 1, count 17", PackData(18, 20, {0x80, 'X', 0x0F, 0x00}), Repeat(18, 'X')},
      {"0xF0 0xFF is distance 4096, count 2", PackData(4098, 16 + 4611, FarReferenceStream()), FarReferenceOutput()},
      {"a reference running past the unpacked size is cut there",
       PackData(4, 16 + 6, {0x80, 'A', 0x0F, 0x00, 'B', 'C'}), Repeat(4, 'A')},
      {"the budget runs out first: the length is still the unpacked size, the rest zero, bytes behind the packed "
       "size unread",
       PackData(8, 18, {0xC0, 'A', 'B'}), Join({'A'}, Repeat(7, 0))},
      {"the flag byte and first item of a group are read even when they take the budget below 0",
       PackData(17, 16 + 10, {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0x00, 0x07, 0x00}),
       Join({'A', 'B', 'C', 'D', 'E', 'F', 'G'}, Repeat(10, 'H'))},
      {"unpacked size 0 gives empty data", PackData(0, 20, {0x80, 'A', 0x03, 0x00}), {}},
      {"a packed size of 16 or less leaves no budget", PackData(5, 16, {0xFF, 'a', 'b'}), Repeat(5, 0)},
      {"a packed size below the header leaves no budget either", PackData(3, 2, {0xFF, 'a', 'b'}), Repeat(3, 0)},
      // Damaged streams: never a read outside the data, never a write outside the output.
      {"a reference reaching before the output's start ends the stream", PackData(4, 16 + 4, {0x80, 'A', 0x10, 0x00}),
       Join({'A'}, Repeat(3, 0))},
      {"a stream cut inside a reference ends there", PackData(6, 100, {0x80, 'A', 0x03}), Join({'A'}, Repeat(5, 0))},
      {"a stream cut before a flag byte ends there", PackData(3, 100, {0xFF, 'A'}), Join({'A'}, Repeat(2, 0))},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<Bytes> decoded = PackDecode(c.data);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, c.expected);
  }
}

// The two cases with a wrong magic are 20 bytes long, so it is the magic and not the length that
// rules them out.
TEST(PackDecode, GivesNoneForOtherData) {
  const Bytes cases[] = {
      {},
      Bytes{'P', 'A', 'C', 'K', 0, 0, 0, 0, 1, 0, 0, 0, 20, 0, 0},  // 15 bytes: no whole header
      Join({'P', 'A', 'C', 'K', 'X'}, Repeat(15, 0)),               // the magic's zero byte is part of it
      Join({'p', 'a', 'c', 'k', 0}, Repeat(15, 0)),
  };
  for (const Bytes& data : cases) EXPECT_FALSE(PackDecode(data).has_value());
}

// The best group is a flag byte and eight references of count 17: 17 bytes give 136, a ratio of 8.
// For 40 bytes the limit is therefore 320 + 4096 = 4416.
TEST(PackDecode, RefusesAnUnpackedSizeNoStreamCouldGive) {
  // Each stream byte gives at most 8 output bytes; 4096 bytes of slack cover the last group.
  EXPECT_TRUE(PackSizeIsPlausible({8 * 40 + 4096, 40}, 40));
  EXPECT_FALSE(PackSizeIsPlausible({8 * 40 + 4097, 40}, 40));
  // A packed size larger than the data counts only the bytes that are there.
  EXPECT_FALSE(PackSizeIsPlausible({8 * 40 + 4097, 0xFFFFFFFF}, 40));
  EXPECT_FALSE(PackDecode(PackData(0xFFFFFFFF, 0xFFFFFFFF, {0x80, 'A'})).has_value());
}

// Random valid items, some bytes then damaged, and header sizes that end the
// stream early, exactly, late or never.
Bytes RandomPackData(std::mt19937& random) {
  testing::PackStreamWriter writer;
  const size_t items = random() % 400;
  for (size_t i = 0; i < items; ++i) {
    // The first item has to be a literal, since a reference needs output to point back to.
    if (writer.unpacked_size() == 0 || random() % 3 == 0) {
      writer.Literal(static_cast<uint8_t>(random()));
    } else {
      const size_t farthest = std::min<size_t>(writer.unpacked_size(), kPackMaxDistance);
      writer.Reference(1 + random() % farthest, 2 + random() % 16);
    }
  }
  Bytes data = writer.Finish();
  const size_t stream_size = data.size() - kPackHeaderSize;
  // With no items the stream is empty, and the size test keeps the modulo from dividing by zero.
  if (random() % 4 == 0 && stream_size > 0) data[kPackHeaderSize + random() % stream_size] ^= 0xFF;
  if (random() % 4 == 0) data.resize(kPackHeaderSize + random() % (stream_size + 1));
  const uint32_t unpacked = static_cast<uint32_t>(writer.unpacked_size());
  // The test asserts a value for each round, so these claims must stay plausible even for a stream
  // cut down to its header. Far more items per stream could exceed the 4096 bytes of slack.
  const uint32_t unpacked_choices[] = {unpacked, unpacked / 2, unpacked + static_cast<uint32_t>(random() % 100)};
  // These use the stream's length before any cut, so even the first choice can point past the end
  // of the data. The second can also fall below the header size.
  const uint32_t packed_choices[] = {static_cast<uint32_t>(kPackHeaderSize + stream_size),
                                     static_cast<uint32_t>(random() % (kPackHeaderSize + stream_size + 3)), 0xFFFFFFFF};
  StoreU32(data, kPackUnpackedSizeOffset, unpacked_choices[random() % 3]);
  StoreU32(data, kPackPackedSizeOffset, packed_choices[random() % 3]);
  return data;
}

// All rounds draw from one generator, so a failing round can be repeated only by running the
// rounds before it as well.
TEST(PackDecode, MatchesAByteByByteReadingOnRandomStreams) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    const Bytes data = RandomPackData(random);
    std::optional<Bytes> decoded = PackDecode(data);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, testing::ReferencePackDecode(data));
  }
}

Bytes TextLike(size_t size) {
  const std::string words[] = {"the ", "game ", "picture ", "archive ", "member ", "\r\n", "SEEN", "0123"};
  std::mt19937 random(7);
  Bytes out;
  while (out.size() < size) {
    const std::string& word = words[random() % 8];
    out.insert(out.end(), word.begin(), word.end());
  }
  out.resize(size);
  return out;
}

Bytes Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes out(size);
  for (uint8_t& byte : out) byte = static_cast<uint8_t>(random());
  return out;
}

TEST(PackCompress, RoundTripsThroughTheDecoder) {
  const Bytes block = Noise(4096, 3);
  const std::pair<std::string, Bytes> cases[] = {
      {"empty", {}},
      {"one byte", {0x42}},
      {"two bytes", {1, 2}},
      {"noise", Noise(10'000, 1)},
      {"text", TextLike(200'000)},
      {"a run", Repeat(1000, 'A')},
      {"a period of 4096 (the farthest distance)", Join(Join(block, block), Noise(100, 4))},
      {"a period of 3 (overlapping references)", Join(TextLike(2), Join(Repeat(3, 9), Repeat(500, 0)))},
  };
  for (const auto& [what, input] : cases) {
    SCOPED_TRACE(what);
    const Bytes packed = PackCompress(input);
    // The packed size in the header must equal the whole length, header included, or the decoder's
    // budget would end too early or too late.
    EXPECT_EQ(ReadPackHeader(packed)->packed_size, packed.size());
    std::optional<Bytes> decoded = PackDecode(packed);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, input);
  }
}

// At best the run takes one literal and 59 references: 16 + 8 flag bytes + 1 + 118 = 143 bytes,
// under the limit of 158.
TEST(PackCompress, EmitsOverlappingAndFarReferences) {
  // A run can only shrink through references whose distance is below their count.
  EXPECT_LT(PackCompress(Repeat(1000, 'A')).size(), 16u + 1000u / 7u);
  // The first copy costs about 4608 bytes as literals. The second needs 241 references and 31 flag
  // bytes, 513 in all, which fits the allowance of 1000; as literals it would cost another 4608.
  const Bytes block = Noise(4096, 5);
  // The second copy of noise can only come from distance 4096.
  EXPECT_LT(PackCompress(Join(block, block)).size(), 16u + 4096u * 9u / 8u + 1000u);
}

}  // namespace
}  // namespace keldor
