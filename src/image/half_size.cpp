#include "image/half_size.h"

#include <algorithm>

#include "base/allocation.h"
#include "base/byte_reader.h"
#include "image/pdt_decoder.h"

namespace keldor {

namespace {

constexpr uint8_t kOpaque = 255;

// Sums of one 2x2 block. In Grdat mode a pixel of the key colour counts as
// black with mask 0 and every other pixel as itself with mask 255: the same
// sums as keying the whole picture first, without a second pass or a new mask.
struct BlockSum {
  unsigned blue = 0;
  unsigned green = 0;
  unsigned red = 0;
  unsigned mask = 0;

  void AddPixel(const uint8_t* pixel) {
    blue += pixel[0];
    green += pixel[1];
    red += pixel[2];
  }
  void AddUnlessKeyed(const uint8_t* pixel, const uint8_t* key) {
    if (pixel[0] == key[0] && pixel[1] == key[1] && pixel[2] == key[2]) return;
    AddPixel(pixel);
    mask += kOpaque;
  }
};

void StoreWord(uint8_t* out, uint16_t word) {
  out[0] = static_cast<uint8_t>(word);
  out[1] = static_cast<uint8_t>(word >> 8);
}

// One pass over the full-size picture, block row by block row, writing the
// RGB565 words and (when `kWithMask`) the mask bytes in order. One
// instantiation per mode keeps the mode's choice out of the inner loop.
template <ImageMode kMode, bool kWithMask>
void ReduceBlocks(const PdtImage& image, uint8_t* words, uint8_t* mask_out) {
  const size_t width = image.width;
  const size_t half_width = image.width / 2;
  const size_t half_height = image.height / 2;
  const size_t row_bytes = width * kPixelSize;
  const uint8_t* key = image.pixels.data();  // Grdat: the first pixel, never changed

  for (size_t y = 0; y < half_height; ++y) {
    const uint8_t* top = image.pixels.data() + 2 * y * row_bytes;
    const uint8_t* bottom = top + row_bytes;
    const uint8_t* mask_top = kWithMask && kMode != ImageMode::Grdat ? image.mask.data() + 2 * y * width : nullptr;
    for (size_t x = 0; x < half_width; ++x) {
      const uint8_t* a = top + 2 * kPixelSize * x;
      const uint8_t* b = a + kPixelSize;
      const uint8_t* c = bottom + 2 * kPixelSize * x;
      const uint8_t* d = c + kPixelSize;
      uint16_t word;
      BlockSum sum;
      if constexpr (kMode == ImageMode::Grdat) {
        sum.AddUnlessKeyed(a, key);
        sum.AddUnlessKeyed(b, key);
        sum.AddUnlessKeyed(c, key);
        sum.AddUnlessKeyed(d, key);
      } else if constexpr (kMode == ImageMode::Normal) {
        sum.AddPixel(a);
        sum.AddPixel(b);
        sum.AddPixel(c);
        sum.AddPixel(d);
      }
      if constexpr (kMode == ImageMode::ColKey) {
        word = Rgb565(a[0], a[1], a[2]);
      } else {
        word = Rgb565(sum.blue >> 2, sum.green >> 2, sum.red >> 2);
      }
      StoreWord(words, word);
      words += 2;

      if constexpr (kWithMask) {
        if constexpr (kMode != ImageMode::Grdat) {
          const uint8_t* m = mask_top + 2 * x;
          sum.mask = unsigned{m[0]} + m[1] + m[width] + m[width + 1];
        }
        *mask_out++ = static_cast<uint8_t>(sum.mask >> 2);
      }
    }
  }
}

template <ImageMode kMode>
void Reduce(const PdtImage& image, bool with_mask, uint8_t* words, uint8_t* mask_out) {
  if (with_mask) {
    ReduceBlocks<kMode, true>(image, words, mask_out);
  } else {
    ReduceBlocks<kMode, false>(image, words, mask_out);
  }
}

}  // namespace

Result<ReducedImage> ConvertPdt(std::span<const uint8_t> input, ImageMode mode, RunEvents& events) {
  Result<PdtImage> image = DecodePdt(input);
  if (!image) return image.why();

  const size_t block_count = size_t{image->width / 2} * (image->height / 2);
  // Allocated once at the largest size the picture can need.
  auto result = TryAllocate(kReducedHeaderSize + 3 * block_count);
  if (!result) return Failure{"out of memory", ErrorKind::kOutOfMemory};
  std::vector<uint8_t>& bytes = *result;
  std::copy(image->header.begin(), image->header.end(), bytes.begin());

  uint32_t mask_flag = image->mask_offset;
  if (mode == ImageMode::Grdat) {
    events.GrdatStep();
    // DecodePdt refuses pixel buffers above 256 MiB, so this fits in 32 bits.
    mask_flag = static_cast<uint32_t>(kPixelSize * image->width * image->height);
    StoreU32(bytes, kReducedMaskFlagOffset, mask_flag);
  }
  const bool with_mask = mask_flag != 0;
  uint8_t* words = bytes.data() + kReducedHeaderSize;
  uint8_t* mask_out = words + 2 * block_count;
  switch (mode) {
    case ImageMode::Normal:
      Reduce<ImageMode::Normal>(*image, with_mask, words, mask_out);
      break;
    case ImageMode::Grdat:
      Reduce<ImageMode::Grdat>(*image, with_mask, words, mask_out);
      break;
    case ImageMode::ColKey:
      Reduce<ImageMode::ColKey>(*image, with_mask, words, mask_out);
      break;
  }
  bytes.resize(kReducedHeaderSize + 2 * block_count + (with_mask ? block_count : 0));
  return ReducedImage{std::move(bytes), image->pixel_end, image->mask_end};
}

}  // namespace keldor
