// The picture form stored in the package: half width and height, RGB565,
// followed by the mask at half size. All numbers little-endian.
//
//   0          32     the PDT header, copied; in Grdat mode bytes 28..31 hold 3*w*h
//   12          4     (inside) the full width w, not halved
//   16          4     (inside) the full height h, not halved
//   28          4     (inside) mask flag: non-zero when a mask follows; no offset
//   32      2*W*H     H rows of W RGB565 words (W = w/2, H = h/2, rounded down)
//   32+2*W*H  W*H     the mask at half size, only when the mask flag is not 0
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/image_mode.h"
#include "image/picture_result.h"
#include "platform/console.h"

namespace keldor {

inline constexpr size_t kReducedHeaderSize = 32;
inline constexpr size_t kReducedMaskFlagOffset = 28;

struct ReducedImage {
  std::vector<uint8_t> bytes;  // the whole package entry
};

// RGB565 of one pixel given as blue, green, red bytes.
constexpr uint16_t Rgb565(unsigned blue, unsigned green, unsigned red) {
  return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}

// Decodes the PDT file and reduces it in the mode. Grdat mode prints its
// line on the console before the reduction. The input stays the caller's.
PictureResult<ReducedImage> ConvertPdt(std::span<const uint8_t> input, ImageMode mode, Console& console);

}  // namespace keldor
