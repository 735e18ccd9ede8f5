#include "gamedata/pack_decode.h"

#include <algorithm>
#include <cstring>

#include "base/allocation.h"
#include "base/byte_reader.h"
#include "base/problem.h"

namespace keldor {

namespace {

constexpr size_t kItemsPerGroup = 8;

// A reference item: two bytes, little-endian; the high 12 bits are the
// distance back less 1, the low 4 the count of bytes less 2.
constexpr size_t kReferenceBytes = 2;
struct PackReference {
  size_t distance;
  size_t count;
};
PackReference ReadReference(const uint8_t* item) {
  const unsigned t = item[0] | static_cast<unsigned>(item[1]) << 8;
  return {(t >> 4) + 1, (t & 0x0F) + 2};
}
constexpr uint64_t kMaxOutputPerStreamByte = 8;
// Slack for the last, partial group, which may run past the packed size.
constexpr uint64_t kPlausibilitySlack = 4096;
// What one whole group can take from the stream and give to the output.
constexpr size_t kGroupMaxInput = 1 + kReferenceBytes * kItemsPerGroup;
constexpr size_t kGroupMaxOutput = kPackMaxCount * kItemsPerGroup;
constexpr size_t kCopyStep = 8;
constexpr size_t kCopyAhead = 2 * kCopyStep;
static_assert(kPackMaxCount <= kCopyAhead + 1);

// The decoder's position in one stream. The packed size is a position too:
// the budget left before an item is packed_end - in, so "budget used up"
// is in >= packed_end.
class StreamDecoder {
 public:
  StreamDecoder(std::span<const uint8_t> data, size_t packed_end, std::span<uint8_t> output)
      : in_data_(data.data()),
        in_size_(data.size()),
        packed_end_(packed_end),
        out_data_(output.data()),
        out_size_(output.size()) {}

  PackDecodeEnd Run() {
    while (out_ < out_size_) {
      if (bits_left_ == 0 && WholeGroupFits()) {
        if (!DecodeWholeGroup()) break;
      } else if (!DecodeOneItem()) {
        break;
      }
    }
    // What CopyBackAhead wrote past the last item: the stream left it unwritten.
    if (out_ < out_size_) std::memset(out_data_ + out_, 0, std::min(kCopyAhead, out_size_ - out_));
    return PackDecodeEnd{out_, out_size_ - out_, reference_before_start_};
  }

 private:
  // True when a whole group can neither pass the input, the packed size nor
  // the output: then it runs without per-item checks.
  bool WholeGroupFits() const {
    return in_ + kGroupMaxInput <= std::min(in_size_, packed_end_) && out_ + kGroupMaxOutput <= out_size_;
  }

  bool DecodeWholeGroup() {
    unsigned flags = in_data_[in_++];
    if (flags == 0xFF) {  // eight literals, common in data that packs badly
      std::memcpy(out_data_ + out_, in_data_ + in_, kItemsPerGroup);
      in_ += kItemsPerGroup;
      out_ += kItemsPerGroup;
      return true;
    }
    for (size_t item = 0; item < kItemsPerGroup; ++item, flags <<= 1) {
      if (flags & 0x80) {
        out_data_[out_++] = in_data_[in_++];
        continue;
      }
      const PackReference reference = ReadReference(in_data_ + in_);
      in_ += kReferenceBytes;
      if (reference.distance > out_) return PointsBeforeStart(reference.distance);
      CopyBackAhead(reference.distance, reference.count);
    }
    return true;
  }

  // One item with every check, for the ends of the input, the budget and the output.
  bool DecodeOneItem() {
    if (in_ >= packed_end_) return false;
    if (bits_left_ == 0) {
      if (in_ >= in_size_) return false;
      flags_ = in_data_[in_++];
      bits_left_ = kItemsPerGroup;
    }
    const bool literal = flags_ & 0x80;
    flags_ = static_cast<uint8_t>(flags_ << 1);
    --bits_left_;
    if (literal) {
      if (in_ >= in_size_) return false;
      out_data_[out_++] = in_data_[in_++];
      return true;
    }
    if (in_size_ - in_ < kReferenceBytes) return false;
    const PackReference reference = ReadReference(in_data_ + in_);
    in_ += kReferenceBytes;
    if (reference.distance > out_) return PointsBeforeStart(reference.distance);
    CopyBack(reference.distance, std::min(reference.count, out_size_ - out_));
    return true;
  }

  // A reference before the output's start ends the stream.
  bool PointsBeforeStart(size_t distance) {
    reference_before_start_ = distance - out_;
    return false;
  }

  // When the distance is below the count, the bytes written here are read
  // again further on, so the copy goes forward in steps no longer than the
  // distance: 8 bytes at a time when the distance allows, else byte by byte.
  // The caller keeps the count within the output and the distance within
  // what is written; nothing is written past the count.
  void CopyBack(size_t distance, size_t count) {
    uint8_t* to = out_data_ + out_;
    const uint8_t* from = to - distance;
    size_t i = 0;
    if (distance >= kCopyStep) {
      for (; i + kCopyStep <= count; i += kCopyStep) std::memcpy(to + i, from + i, kCopyStep);
    } else if (distance == 1) {
      std::memset(to, *from, count);
      i = count;
    }
    for (; i < count; ++i) to[i] = from[i];
    out_ += count;
  }

  // CopyBack for the fast path, in fixed blocks, so it may write up to
  // kCopyAhead bytes from the cursor whatever the count: the bytes past the
  // count are a forward continuation of the copy, overwritten by the items
  // that follow and cleared when the stream ends. A whole group leaves at
  // least kPackMaxCount bytes of room for each of its items.
  void CopyBackAhead(size_t distance, size_t count) {
    uint8_t* to = out_data_ + out_;
    const uint8_t* from = to - distance;
    if (distance >= 2 * kCopyStep) {
      std::memcpy(to, from, 2 * kCopyStep);
    } else if (distance >= kCopyStep) {
      std::memcpy(to, from, kCopyStep);
      std::memcpy(to + kCopyStep, from + kCopyStep, kCopyStep);
    } else {
      CopyBack(distance, count);
      return;
    }
    if (count > 2 * kCopyStep) to[2 * kCopyStep] = from[2 * kCopyStep];
    out_ += count;
  }

  const uint8_t* in_data_;
  size_t in_size_;
  size_t packed_end_;
  uint8_t* out_data_;
  size_t out_size_;
  size_t in_ = kPackHeaderSize;
  size_t out_ = 0;
  uint8_t flags_ = 0;
  size_t bits_left_ = 0;
  size_t reference_before_start_ = 0;
};

}  // namespace

std::optional<PackHeader> ReadPackHeader(std::span<const uint8_t> data) {
  ByteReader reader(data);
  if (data.size() < kPackHeaderSize || !reader.HasBytesAt(0, kPackMagic)) return std::nullopt;
  return PackHeader{*reader.U32At(kPackUnpackedSizeOffset), *reader.U32At(kPackPackedSizeOffset)};
}

bool PackSizeIsPlausible(const PackHeader& header, size_t data_size) {
  const uint64_t stream_bytes = std::min<uint64_t>(header.packed_size, data_size);
  return header.unpacked_size <= kMaxOutputPerStreamByte * stream_bytes + kPlausibilitySlack;
}

size_t PackStreamYield(std::span<const uint8_t> data, const PackHeader& header) {
  // The decoder's walk with nothing written: its items, budget and checks.
  const size_t packed_end = header.packed_size;
  size_t in = kPackHeaderSize;
  size_t out = 0;
  unsigned flags = 0;
  size_t bits_left = 0;
  while (out < header.unpacked_size && in < packed_end) {
    if (bits_left == 0) {
      if (in >= data.size()) break;
      flags = data[in++];
      bits_left = kItemsPerGroup;
    }
    const bool literal = flags & 0x80;
    flags <<= 1;
    --bits_left;
    if (literal) {
      if (in >= data.size()) break;
      ++in;
      ++out;
      continue;
    }
    if (data.size() - in < 2) break;
    const unsigned t = data[in] | static_cast<unsigned>(data[in + 1]) << 8;
    in += 2;
    if ((t >> 4) + 1 > out) break;  // a reference before the output's start
    out += std::min<size_t>((t & 0x0F) + 2, header.unpacked_size - out);
  }
  return out;
}

bool PackZerosOutweighData(const PackHeader& header, size_t yield) {
  const uint64_t zeros = header.unpacked_size - std::min<uint64_t>(yield, header.unpacked_size);
  return zeros > kMaxPackZeroFill && zeros > yield;
}

PackDecodeEnd PackDecodeInto(std::span<const uint8_t> data, const PackHeader& header, std::span<uint8_t> output) {
  return StreamDecoder(data, header.packed_size, output.first(std::min<size_t>(output.size(), header.unpacked_size)))
      .Run();
}

std::string PackDamage(const PackDecodeEnd& end) {
  if (end.complete()) return {};
  if (end.reference_before_start != 0) {
    return "a reference points " + CountOf(end.reference_before_start, "byte", "bytes") +
           " before the start of the output; the " + GroupDigits(end.unwritten) + " bytes from there on are zeros";
  }
  return "the PACK stream ends " + GroupDigits(end.unwritten) + " bytes early; they are zeros";
}

std::optional<std::vector<uint8_t>> PackDecode(std::span<const uint8_t> data) {
  std::optional<PackHeader> header = ReadPackHeader(data);
  if (!header || !PackSizeIsPlausible(*header, data.size())) return std::nullopt;
  std::optional<std::vector<uint8_t>> output = TryAllocate(header->unpacked_size);
  // The decoded data as far as the stream goes; callers that must know how
  // far use PackDecodeInto.
  if (output) (void)PackDecodeInto(data, *header, *output);
  return output;
}

}  // namespace keldor
