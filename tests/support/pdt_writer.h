// PDT encoders for tests, benchmarks and the sample game: both pixel forms
// (24-bit and palette) and the mask stream, with real back-references found
// by a greedy match search, so decoders meet the items real files hold.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace keldor::testing {

// A full-size picture as the encoders take it and the decoder gives it back.
struct PdtPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // width * height pixels of 3 bytes: blue, green, red
  std::vector<uint8_t> mask;    // width * height bytes, or empty for a picture without mask
};

// The 32-byte header: "PDT10" and a zero byte (24-bit form) or "PDT11" and a
// zero byte (palette form), width, height and mask_offset; the rest zero.
std::vector<uint8_t> PdtHeader(bool palette_form, uint32_t width, uint32_t height, uint32_t mask_offset);

// A whole PDT file in the 24-bit form; the mask stream follows the pixel
// stream when the picture has a mask.
std::vector<uint8_t> EncodePdt24(const PdtPicture& picture);

// A whole PDT file in the palette form. The picture may use at most 256
// colours (std::invalid_argument otherwise).
std::vector<uint8_t> EncodePdtPalette(const PdtPicture& picture);

// The streams alone, for files put together by hand. The width lets the
// pixel stream refer to the row above.
std::vector<uint8_t> EncodePixelStream(std::span<const uint8_t> pixels, uint32_t width);
std::vector<uint8_t> EncodeMaskStream(std::span<const uint8_t> mask);

// A deterministic picture with flat areas, gradients, repeated rows and
// noise, roughly as a game's pictures compress. `max_colours` (2 to 256)
// keeps it within a palette; 0 leaves the colours free. With `with_mask` it
// gets a soft-edged mask with fully transparent and fully opaque parts.
PdtPicture MakeSamplePicture(uint32_t width, uint32_t height, uint32_t seed, bool with_mask, unsigned max_colours = 0);

}  // namespace keldor::testing
