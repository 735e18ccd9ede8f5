/*
 * Encodes a parsed picture into PNG bytes in memory with libpng; in a build without it, EncodePng
 * still exists but always fails, so callers need no conditional code.
 */
#include "inspect/png_export.h"

#if KELDOR_PNG
#include <png.h>
#endif

#include <new>

namespace keldor {

bool PngExportAvailable() { return KELDOR_PNG != 0; }

#if KELDOR_PNG

Result<std::vector<uint8_t>> EncodePng(const ReducedPicture& picture) {
  if (picture.width == 0 || picture.height == 0) {
    return Failure{"the picture has no pixels"};
  }
  std::vector<uint8_t> pixels;
  try {
    pixels = WidenPicture(picture, picture.has_mask ? WidenedForm::kRgba : WidenedForm::kRgb);
  } catch (const std::bad_alloc&) {
    return Failure{"not enough memory"};
  }

  // The simplified API reports errors in the image record instead of
  // jumping out with longjmp, so no C++ object is skipped over.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;
  // Must match the form widened above, 4 bytes a pixel with a mask and 3 without, or libpng would
  // misread the buffer.
  image.format = picture.has_mask ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // Without a buffer this call only finds the size needed; row stride 0 means rows without gaps,
  // as WidenPicture lays them out.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
    Failure failure{image.message};
    png_image_free(&image);
    return failure;
  }
  std::vector<uint8_t> file(size);
  if (!png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr)) {
    Failure failure{image.message};
    png_image_free(&image);
    return failure;
  }
  file.resize(size);
  return file;
}

#else

Result<std::vector<uint8_t>> EncodePng(const ReducedPicture&) { return Failure{"this build has no PNG support"}; }

#endif

}  // namespace keldor
