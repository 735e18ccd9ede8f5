// Recognising a picture among a package's entries, in the form
// package/stored_picture.h describes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "entries/stored_picture.h"

namespace keldor {

struct ReducedPicture {
  uint32_t full_width = 0;   // w, as the PDT file has it
  uint32_t full_height = 0;  // h
  uint32_t width = 0;        // W = w >> 1
  uint32_t height = 0;       // H = h >> 1
  bool has_mask = false;
  std::span<const uint8_t> pixels;  // 2 x W x H bytes, little-endian RGB565 words
  std::span<const uint8_t> mask;    // W x H bytes, empty without a mask

  uint16_t PixelAt(size_t x, size_t y) const;
};

// The picture in an entry's data, or none when the data is no ReducedImage.
// The spans point into the data.
std::optional<ReducedPicture> ParseReducedPicture(std::span<const uint8_t> data);
// The same told from the data's first bytes (at least the header) and its
// whole size alone: the picture's measures, with empty spans.
std::optional<ReducedPicture> ParseReducedPictureHeader(std::span<const uint8_t> head, uint64_t data_size);

struct Rgb8 {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
  bool operator==(const Rgb8&) const = default;
};

// RGB565 widened to 8 bits a channel by repeating the high bits in the low
// ones, so that 0 stays 0 and a full channel becomes 255.
constexpr Rgb8 ExpandRgb565(uint16_t word) {
  const unsigned red = (word >> 11) & 0x1F;
  const unsigned green = (word >> 5) & 0x3F;
  const unsigned blue = word & 0x1F;
  return Rgb8{static_cast<uint8_t>(red << 3 | red >> 2), static_cast<uint8_t>(green << 2 | green >> 4),
              static_cast<uint8_t>(blue << 3 | blue >> 2)};
}

// The pixels widened, row by row: 3 bytes a pixel (red, green, blue), or 4
// with the mask as alpha (255, opaque, where the picture has no mask).
enum class WidenedForm { kRgb, kRgba };
std::vector<uint8_t> WidenPicture(const ReducedPicture& picture, WidenedForm form);

}  // namespace keldor
