// Converting a PDT file into the picture form the package stores
// (package/stored_picture.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/image_mode.h"
#include "image/picture_result.h"
#include "package/stored_picture.h"
#include "platform/console.h"

namespace keldor {

struct ReducedImage {
  std::vector<uint8_t> bytes;  // the whole package entry
};

// Decodes the PDT file and reduces it in the mode. Grdat mode prints its
// line on the console before the reduction. The input stays the caller's.
PictureResult<ReducedImage> ConvertPdt(std::span<const uint8_t> input, ImageMode mode, Console& console);

}  // namespace keldor
