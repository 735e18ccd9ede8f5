// PDT pictures: a 32-byte header, a compressed pixel stream in one of two
// forms, and an optional compressed 8-bit mask. All numbers little-endian.
//
//   0    4  "PDT1"
//   4    2  "0" and a zero byte: 24-bit form; anything else: palette form
//   6    6  (kept in the header copy only)
//  12    4  width in pixels
//  16    4  height in pixels
//  20    8  (kept in the header copy only)
//  28    4  mask_offset: where the mask stream starts; 0 = no mask
//  24-bit form:
//  32       pixel stream, up to mask_offset (or the end of the input)
//  palette form:
//  32 1024  palette, 256 entries of blue, green, red, unused
//  1056 64  distance table, 16 u32 distances in pixels
//  1120     index stream, up to mask_offset (or the end of the input)
//  mask_offset  mask stream, up to the end of the input
//
// All three streams share one scheme: a flag byte gives, from its top bit
// down, eight items, each a literal (bit 1) or a back-reference (bit 0).
// A signed byte budget is tested only when a step begins, so the last step
// may read a little beyond its stream's end.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"

namespace keldor {

inline constexpr size_t kPdtHeaderSize = 32;
inline constexpr size_t kPdtWidthOffset = 12;
inline constexpr size_t kPdtHeightOffset = 16;
inline constexpr size_t kPdtMaskOffsetOffset = 28;
inline constexpr size_t kPdtPixelStreamOffset = 32;
inline constexpr size_t kPdtPaletteOffset = 32;
inline constexpr size_t kPdtPaletteEntries = 256;
inline constexpr size_t kPdtPaletteEntrySize = 4;
inline constexpr size_t kPdtDistanceTableOffset = 1056;
inline constexpr size_t kPdtDistanceCount = 16;
inline constexpr size_t kPdtIndexStreamOffset = 1120;

// Headers beyond these describe no picture the game could hold; refusing
// them keeps a damaged file from asking for gigabytes.
inline constexpr uint32_t kPdtMaxSide = 16384;
inline constexpr size_t kPdtMaxPixelBytes = size_t{256} << 20;

inline constexpr size_t kPixelSize = 3;  // blue, green, red

// How far one stream filled its part of the picture. A sound stream fills it
// whole; a cut one, or one that meets a damaged reference, leaves the rest zero.
struct PdtStreamEnd {
  size_t missing = 0;  // pixels (or mask bytes) left unwritten
  // Non-zero when the stream ended at a back-reference reaching before the
  // start of the picture: by how many pixels (or mask bytes).
  uint64_t before_start = 0;
};

struct PdtImage {
  std::array<uint8_t, kPdtHeaderSize> header{};  // the file's first 32 bytes
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t mask_offset = 0;     // non-zero: the picture has a mask
  std::vector<uint8_t> pixels;  // width * height pixels of 3 bytes, rows in file order
  std::vector<uint8_t> mask;    // width * height bytes when mask_offset != 0, else empty
  PdtStreamEnd pixel_end;
  PdtStreamEnd mask_end;

  bool has_mask() const { return mask_offset != 0; }
};

// What the header of a PDT file says, once it has passed the tests that tell
// a picture from other data.
struct PdtLayout {
  bool palette_form = false;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t mask_offset = 0;

  size_t stream_start() const { return palette_form ? kPdtIndexStreamOffset : kPdtPixelStreamOffset; }
};

// The layout, or none when the input is no PDT picture. DecodePdt refuses
// exactly these inputs and no others (short of memory), so callers that only
// need to know whether data are a picture need not decode it; the input may
// be the file's first kPdtIndexStreamOffset bytes.
[[nodiscard]] std::optional<PdtLayout> ReadPdtLayout(std::span<const uint8_t> input);

// For data with the magic "PDT1" that end inside the header (or, in the
// palette form, inside palette and distance table): the bytes the header
// needs. None for anything else. Such data are no picture to DecodePdt; this
// only says why.
[[nodiscard]] std::optional<size_t> PdtHeaderCut(std::span<const uint8_t> input);

// Decodes a whole PDT file. Pixels and mask bytes that a stream leaves
// unwritten (it ran out of budget or input, or met a damaged reference) are
// zero; such a picture is still a picture.
[[nodiscard]] Result<PdtImage> DecodePdt(std::span<const uint8_t> input);

}  // namespace keldor
