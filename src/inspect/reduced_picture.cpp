/*
 * Recognises a picture by its magic and by a size that fits its measures exactly, then reads or
 * widens its pixels. ParseReducedPicture leaves the header checks to ParseReducedPictureHeader and
 * adds views into the caller's data, which must outlive the picture. WidenPicture is the step that
 * copies, going through PixelAt for each pixel.
 */
#include "inspect/reduced_picture.h"

#include "base/byte_reader.h"

namespace keldor {

uint16_t ReducedPicture::PixelAt(size_t x, size_t y) const {
  // Nothing is checked here: x and y must lie inside the picture, and pixels must be set, which a
  // header-only parse does not do. Bytes 00 F8 give 0xF800, full red.
  const size_t at = 2 * (y * width + x);
  return static_cast<uint16_t>(pixels[at] | pixels[at + 1] << 8);
}

std::vector<uint8_t> WidenPicture(const ReducedPicture& picture, WidenedForm form) {
  const bool alpha = form == WidenedForm::kRgba;
  std::vector<uint8_t> out;
  out.reserve(size_t{picture.width} * picture.height * (alpha ? 4 : 3));
  for (size_t y = 0; y < picture.height; ++y) {
    for (size_t x = 0; x < picture.width; ++x) {
      const Rgb8 colour = ExpandRgb565(picture.PixelAt(x, y));
      out.insert(out.end(), {colour.red, colour.green, colour.blue});
      if (alpha) out.push_back(picture.has_mask ? picture.mask[y * picture.width + x] : uint8_t{255});
    }
  }
  return out;
}

std::optional<ReducedPicture> ParseReducedPictureHeader(std::span<const uint8_t> head, uint64_t data_size) {
  ByteReader reader(head);
  if (data_size < kReducedHeaderSize || !reader.HasBytesAt(0, kPdtMagic)) return std::nullopt;
  const std::optional<uint32_t> full_width = reader.U32At(kReducedWidthOffset);
  const std::optional<uint32_t> full_height = reader.U32At(kReducedHeightOffset);
  const std::optional<uint32_t> mask_flag = reader.U32At(kReducedMaskFlagOffset);
  if (!full_width || !full_height || !mask_flag) return std::nullopt;
  ReducedPicture picture;
  picture.full_width = *full_width;
  picture.full_height = *full_height;
  picture.has_mask = *mask_flag != 0;
  // An odd measure loses its last column or row: 5 x 3 becomes 2 x 1, and a width of 1 becomes 0.
  picture.width = picture.full_width >> 1;
  picture.height = picture.full_height >> 1;

  // Both halves are below 2^31, so these products cannot overflow 64 bits.
  const uint64_t count = uint64_t{picture.width} * picture.height;
  // For 6 x 4 with a mask, count is 3 x 2 = 6, so 12 pixel bytes and 6 mask bytes follow the
  // header.
  const uint64_t expected = kReducedHeaderSize + 2 * count + (picture.has_mask ? count : 0);
  if (data_size != expected) return std::nullopt;
  return picture;
}

std::optional<ReducedPicture> ParseReducedPicture(std::span<const uint8_t> data) {
  std::optional<ReducedPicture> picture = ParseReducedPictureHeader(data, data.size());
  if (!picture) return std::nullopt;
  const uint64_t count = uint64_t{picture->width} * picture->height;
  const size_t pixel_bytes = static_cast<size_t>(2 * count);
  // The size check has already proved that the data holds these bytes, and that exactly count
  // bytes remain for the mask.
  picture->pixels = data.subspan(kReducedHeaderSize, pixel_bytes);
  if (picture->has_mask) picture->mask = data.subspan(kReducedHeaderSize + pixel_bytes);
  return picture;
}

}  // namespace keldor
