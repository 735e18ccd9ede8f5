#include "image/pdt_decoder.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>

#include "base/allocation.h"
#include "base/byte_reader.h"
#include "entries/stored_picture.h"

namespace keldor {

namespace {

// The 24-bit form is told by "PDT10" together with its terminating zero.
constexpr std::string_view kPdt24BitMagic("PDT10", 6);

struct BackReference {
  uint64_t distance;  // in units; 0 or more than is written marks a damaged stream
  size_t count;       // in units
};

// The item forms of the three streams. Each gives the size of its output
// unit, the input bytes of its two items, and how to read them; the stream
// loop below is the same for all and is instantiated once per form, so the
// inner loop has no indirect call.
struct PixelStreamItems {
  static constexpr size_t kUnit = kPixelSize;
  static constexpr size_t kLiteralBytes = 3;
  static constexpr size_t kReferenceBytes = 2;
  static constexpr size_t kLongestRun = 16;

  void WriteLiteral(const uint8_t* item, uint8_t* out) const {
    out[0] = item[0];
    out[1] = item[1];
    out[2] = item[2];
  }
  BackReference Reference(const uint8_t* item) const {
    const unsigned t = item[0] | unsigned{item[1]} << 8;
    return {(t >> 4) + 1u, (t & 0x0Fu) + 1u};
  }
};

struct IndexStreamItems {
  static constexpr size_t kUnit = kPixelSize;
  static constexpr size_t kLiteralBytes = 1;
  static constexpr size_t kReferenceBytes = 1;
  static constexpr size_t kLongestRun = 17;

  const uint8_t* palette;  // 256 entries of 4 bytes, inside the input
  std::array<uint32_t, kPdtDistanceCount> distances;

  void WriteLiteral(const uint8_t* item, uint8_t* out) const {
    const uint8_t* entry = palette + kPdtPaletteEntrySize * item[0];
    out[0] = entry[0];
    out[1] = entry[1];
    out[2] = entry[2];
  }
  BackReference Reference(const uint8_t* item) const { return {distances[item[0] & 0x0Fu], (item[0] >> 4) + 2u}; }
};

struct MaskStreamItems {
  static constexpr size_t kUnit = 1;
  static constexpr size_t kLiteralBytes = 1;
  static constexpr size_t kReferenceBytes = 2;
  static constexpr size_t kLongestRun = 257;

  void WriteLiteral(const uint8_t* item, uint8_t* out) const { out[0] = item[0]; }
  BackReference Reference(const uint8_t* item) const { return {item[1] + 1u, item[0] + 2u}; }
};

// Copies `length` bytes from `source` (before `dest`) to `dest` with the
// result of a byte-by-byte copy in increasing order: where the two overlap,
// bytes written by this copy are copied again, repeating the last
// dest - source bytes. Runs of one byte and long periods go in blocks.
inline void CopyForward(uint8_t* dest, const uint8_t* source, size_t length) {
  const size_t period = static_cast<size_t>(dest - source);
  if (period >= length) {
    std::memcpy(dest, source, length);
  } else if (period == 1) {
    std::memset(dest, *source, length);
  } else if (period >= 16) {
    // Each block of one period lies wholly behind the bytes it is copied to.
    for (size_t done = 0; done < length; done += period) {
      std::memcpy(dest + done, source + done, std::min(period, length - done));
    }
  } else {
    for (size_t i = 0; i < length; ++i) dest[i] = source[i];
  }
}

// Decodes one flag-byte stream into the output, in one forward pass. The
// stream ends when its budget is spent at the start of a step, when the
// output is full, when an item would read past the end of the input, or at a
// back-reference reaching before the start of the output. The output is
// zero-filled beforehand, so whatever the stream does not write stays zero.
template <typename Items>
PdtStreamEnd DecodeFlagStream(std::span<const uint8_t> input, size_t start, int64_t budget, std::span<uint8_t> output,
                              const Items& items) {
  constexpr size_t kUnit = Items::kUnit;
  const uint8_t* in = input.data();
  const size_t in_size = input.size();
  uint8_t* out = output.data();
  const size_t out_size = output.size();
  // A literal always fits when a step begins: the output holds whole units
  // and references are cut at its end.
  assert(out_size % kUnit == 0);

  size_t read = start;
  size_t write = 0;
  auto ended = [&write, out_size](uint64_t before_start = 0) {
    return PdtStreamEnd{(out_size - write) / kUnit, before_start};
  };
  unsigned flags = 0;
  int flag_bits_left = 0;
  while (write < out_size && budget > 0) {
    if (flag_bits_left == 0) {
      if (read >= in_size) return ended();
      flags = in[read++];
      --budget;
      flag_bits_left = 8;
    }
    // From here on read <= in_size, so the differences below do not wrap.
    if (flags & 0x80u) {
      if (in_size - read < Items::kLiteralBytes) return ended();
      items.WriteLiteral(in + read, out + write);
      read += Items::kLiteralBytes;
      budget -= static_cast<int64_t>(Items::kLiteralBytes);
      write += kUnit;
    } else {
      if (in_size - read < Items::kReferenceBytes) return ended();
      const BackReference reference = items.Reference(in + read);
      read += Items::kReferenceBytes;
      budget -= static_cast<int64_t>(Items::kReferenceBytes);
      const uint64_t back = reference.distance * kUnit;
      if (back == 0 || back > write)
        return ended(back == 0 ? 0 : (back - write) / kUnit + ((back - write) % kUnit != 0));
      const size_t length = std::min(reference.count * kUnit, out_size - write);
      uint8_t* dest = out + write;
      const uint8_t* source = dest - back;
      CopyForward(dest, source, length);
      write += length;
    }
    flags <<= 1;
    --flag_bits_left;
  }
  return ended();
}

int64_t StreamBudget(size_t stream_end, size_t stream_start) {
  return static_cast<int64_t>(stream_end) - static_cast<int64_t>(stream_start);
}

// The most units a stream with this budget can write: every step spends at
// least its shortest item and writes at most its longest run, and the last
// step may begin with one budget byte left. Twice that, and a small constant,
// leave room for anything a real picture holds.
template <typename Items>
uint64_t MostUnitsFrom(int64_t budget) {
  constexpr uint64_t kShortestItem = std::min(Items::kLiteralBytes, Items::kReferenceBytes);
  constexpr uint64_t kSlackUnits = 4096;
  const uint64_t bytes = budget > 0 ? static_cast<uint64_t>(budget) : 0;
  const uint64_t steps = (bytes + kShortestItem - 1) / kShortestItem;
  return 2 * steps * Items::kLongestRun + kSlackUnits;
}

}  // namespace

std::optional<size_t> PdtHeaderCut(std::span<const uint8_t> input) {
  const ByteReader reader(input);
  if (!reader.HasBytesAt(0, kPdtMagic)) return std::nullopt;
  const size_t needed = reader.HasBytesAt(0, kPdt24BitMagic) ? kPdtPixelStreamOffset : kPdtIndexStreamOffset;
  if (input.size() >= needed) return std::nullopt;
  return needed;
}

std::optional<PdtLayout> ReadPdtLayout(std::span<const uint8_t> input) {
  const ByteReader reader(input);
  if (!reader.HasBytesAt(0, kPdtMagic)) return std::nullopt;
  PdtLayout layout;
  layout.palette_form = !reader.HasBytesAt(0, kPdt24BitMagic);
  if (input.size() < layout.stream_start()) return std::nullopt;
  layout.width = *reader.U32At(kPdtWidthOffset);
  layout.height = *reader.U32At(kPdtHeightOffset);
  layout.mask_offset = *reader.U32At(kPdtMaskOffsetOffset);
  if (layout.width > kPdtMaxSide || layout.height > kPdtMaxSide) return std::nullopt;
  if (size_t{layout.width} * layout.height * kPixelSize > kPdtMaxPixelBytes) return std::nullopt;
  return layout;
}

PictureResult<PdtImage> DecodePdt(std::span<const uint8_t> input) {
  const std::optional<PdtLayout> layout = ReadPdtLayout(input);
  if (!layout) return PictureError::kNotAPicture;
  const ByteReader reader(input);
  const bool palette_form = layout->palette_form;
  const size_t stream_start = layout->stream_start();

  PdtImage image;
  std::copy_n(input.begin(), kPdtHeaderSize, image.header.begin());
  image.width = layout->width;
  image.height = layout->height;
  image.mask_offset = layout->mask_offset;
  const size_t pixel_count = size_t{image.width} * image.height;

  // A header may claim any size, but only the streams fill it: a claim that
  // they could never fill would cost time and memory out of all proportion
  // to the file, for a picture that is almost all zero.
  const size_t stream_end = image.has_mask() ? image.mask_offset : input.size();
  const int64_t budget = StreamBudget(stream_end, stream_start);
  const uint64_t most_pixels =
      palette_form ? MostUnitsFrom<IndexStreamItems>(budget) : MostUnitsFrom<PixelStreamItems>(budget);
  if (pixel_count > most_pixels) return PictureError::kSizeBeyondItsBytes;
  if (image.has_mask() && pixel_count > MostUnitsFrom<MaskStreamItems>(StreamBudget(input.size(), image.mask_offset))) {
    return PictureError::kSizeBeyondItsBytes;
  }

  auto pixels = TryAllocate(pixel_count * kPixelSize);
  if (!pixels) return PictureError::kOutOfMemory;
  image.pixels = std::move(*pixels);
  if (image.has_mask()) {
    auto mask = TryAllocate(pixel_count);
    if (!mask) return PictureError::kOutOfMemory;
    image.mask = std::move(*mask);
    image.mask_end = DecodeFlagStream(input, image.mask_offset, StreamBudget(input.size(), image.mask_offset),
                                      image.mask, MaskStreamItems{});
  }

  if (palette_form) {
    IndexStreamItems items{input.data() + kPdtPaletteOffset, {}};
    for (size_t i = 0; i < kPdtDistanceCount; ++i) {
      items.distances[i] = *reader.U32At(kPdtDistanceTableOffset + 4 * i);
    }
    image.pixel_end = DecodeFlagStream(input, stream_start, budget, image.pixels, items);
  } else {
    image.pixel_end = DecodeFlagStream(input, stream_start, budget, image.pixels, PixelStreamItems{});
  }
  return image;
}

}  // namespace keldor
