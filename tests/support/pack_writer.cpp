/*
 * Writes PACK data in two layers: a stream writer that lays down literals and references behind
 * their flag bytes, and a greedy compressor that finds repeats through hash chains and feeds them
 * to it. Finish puts the header in front once the items are in, since both sizes are known only
 * then.
 */
#include "support/pack_writer.h"

#include <algorithm>
#include <cassert>

#include "base/byte_reader.h"
#include "gamedata/pack_decode.h"

namespace keldor::testing {

// The flag byte is reserved ahead of its eight items and filled in as they come, from the top bit
// down: a literal as third item sets 0x20. A reference leaves its bit zero.
void PackStreamWriter::StartItem(bool literal) {
  if (items_in_group_ == 8) {
    flag_position_ = stream_.size();
    stream_.push_back(0);
    items_in_group_ = 0;
  }
  if (literal) stream_[flag_position_] |= static_cast<uint8_t>(0x80 >> items_in_group_);
  ++items_in_group_;
}

void PackStreamWriter::Literal(uint8_t byte) {
  StartItem(true);
  stream_.push_back(byte);
  ++unpacked_size_;
}

void PackStreamWriter::Reference(size_t distance, size_t count) {
  assert(distance >= 1 && distance <= kPackMaxDistance && count >= 2 && count <= kPackMaxCount);
  StartItem(false);
  // Distance 3 and count 3 give 2 << 4 | 1, stored low byte first as 0x21 0x00. A count above the
  // limit would spill into the distance bits.
  const unsigned t = static_cast<unsigned>((distance - 1) << 4 | (count - 2));
  stream_.push_back(static_cast<uint8_t>(t));
  stream_.push_back(static_cast<uint8_t>(t >> 8));
  unpacked_size_ += count;
}

std::vector<uint8_t> PackStreamWriter::Finish() const {
  std::vector<uint8_t> data(kPackHeaderSize + stream_.size());
  std::copy(kPackMagic.begin(), kPackMagic.end(), data.begin());
  StoreU32(data, kPackUnpackedSizeOffset, static_cast<uint32_t>(unpacked_size_));
  StoreU32(data, kPackPackedSizeOffset, static_cast<uint32_t>(kPackHeaderSize + stream_.size()));
  std::copy(stream_.begin(), stream_.end(), data.begin() + kPackHeaderSize);
  return data;
}

namespace {

constexpr size_t kHashBits = 15;
constexpr size_t kMinMatch = 3;
constexpr int kMaxChain = 64;

// Reads three bytes, so the caller must check that they exist. The top 15 bits of the product
// index the head table.
size_t HashAt(std::span<const uint8_t> data, size_t position) {
  uint32_t key = data[position] | data[position + 1] << 8 | data[position + 2] << 16;
  return (key * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

std::vector<uint8_t> PackCompress(std::span<const uint8_t> data) {
  PackStreamWriter writer;
  std::vector<int64_t> head(size_t{1} << kHashBits, -1);
  std::vector<int64_t> previous(data.size(), -1);
  // Head holds the newest position for a hash and previous links to the one before it; -1 ends the
  // chain.
  auto insert = [&](size_t position) {
    if (position + kMinMatch > data.size()) return;
    size_t hash = HashAt(data, position);
    previous[position] = head[hash];
    head[hash] = static_cast<int64_t>(position);
  };

  for (size_t position = 0; position < data.size();) {
    size_t best_length = 0, best_distance = 0;
    if (position + kMinMatch <= data.size()) {
      const size_t longest = std::min(kPackMaxCount, data.size() - position);
      int chain = 0;
      for (int64_t candidate = head[HashAt(data, position)];
           candidate >= 0 && position - static_cast<size_t>(candidate) <= kPackMaxDistance && chain < kMaxChain;
           candidate = previous[static_cast<size_t>(candidate)], ++chain) {
        const size_t from = static_cast<size_t>(candidate);
        // The match may run into the bytes it produces: an overlapping reference.
        size_t length = 0;
        while (length < longest && data[from + length] == data[position + length]) ++length;
        // Chains run from newest to oldest, so among equal lengths the strict test keeps the
        // nearest. In "abababab" position 2 matches from position 0 with distance 2 and length 6.
        if (length > best_length) {
          best_length = length;
          best_distance = position - from;
          if (length == longest) break;
        }
      }
    }
    if (best_length >= kMinMatch) {
      writer.Reference(best_distance, best_length);
      // The positions inside a match are entered too, so later matches can start there. Entering
      // them before the search would let a position find itself at distance 0.
      for (size_t i = 0; i < best_length; ++i) insert(position + i);
      position += best_length;
    } else {
      writer.Literal(data[position]);
      insert(position);
      ++position;
    }
  }
  return writer.Finish();
}

}  // namespace keldor::testing
