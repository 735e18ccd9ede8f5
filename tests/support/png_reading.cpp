/*
 * Decodes a PNG through libpng's simplified API into RGBA, whatever pixel layout the file has. In
 * a build without libpng the same function gives no picture, so callers compile either way.
 */
#include "support/png_reading.h"

#if KELDOR_PNG
#include <png.h>
#endif

#include "support/temp_folder.h"

namespace keldor::testing {

#if KELDOR_PNG

std::optional<DecodedPng> ReadPngFile(const std::filesystem::path& path) {
  std::vector<uint8_t> file = ReadFileBytes(path.string());
  if (file.empty()) return std::nullopt;
  png_image image{};
  // libpng checks the version, so it must be set before the read begins.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return std::nullopt;
  DecodedPng decoded;
  decoded.width = image.width;
  decoded.height = image.height;
  // Must be read before the next assignment to format, which replaces the file's own format with
  // the one wanted for output.
  decoded.has_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  decoded.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return decoded;
}

#else

std::optional<DecodedPng> ReadPngFile(const std::filesystem::path&) { return std::nullopt; }

#endif

}  // namespace keldor::testing
