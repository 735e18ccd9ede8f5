// The picture form stored in the package, shared by the conversion that
// writes it, the inspection that reads it and the test writers: half width
// and height, RGB565, followed by the mask at half size. Little-endian.
//
//   0          32     the PDT header, copied: "PDT1" at 0; in Grdat mode bytes 28..31 hold 3*w*h
//   12          4     (inside) the full width w, not halved
//   16          4     (inside) the full height h, not halved
//   28          4     (inside) mask flag: non-zero when a mask follows; no offset
//   32      2*W*H     H rows of W RGB565 words (W = w >> 1, H = h >> 1)
//   32+2*W*H  W*H     the mask at half size, only when the mask flag is not 0
//
// Nothing marks an entry as a picture, so an entry counts as one when it
// begins with "PDT1" and its length is exactly what w, h and the flag say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace keldor {

// The PDT file's magic, which its header copy keeps.
inline constexpr std::string_view kPdtMagic("PDT1", 4);

inline constexpr size_t kReducedHeaderSize = 32;
inline constexpr size_t kReducedWidthOffset = 12;
inline constexpr size_t kReducedHeightOffset = 16;
inline constexpr size_t kReducedMaskFlagOffset = 28;

// RGB565 of one pixel given as blue, green, red bytes (the PDT order).
constexpr uint16_t Rgb565(unsigned blue, unsigned green, unsigned red) {
  return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}

}  // namespace keldor
