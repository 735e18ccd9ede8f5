// Converting a PDT file into the picture form the package stores
// (package/stored_picture.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/run_events.h"
#include "entries/stored_picture.h"
#include "image/image_mode.h"
#include "image/pdt_decoder.h"
#include "image/picture_result.h"

namespace keldor {

struct ReducedImage {
  std::vector<uint8_t> bytes;  // the whole package entry
  // How far the picture's streams got: a damaged file leaves part of the
  // picture black, and the reader says so.
  PdtStreamEnd pixel_end;
  PdtStreamEnd mask_end;
};

// Decodes the PDT file and reduces it in the mode. Grdat mode tells its step
// before the reduction. The input stays the caller's.
[[nodiscard]] PictureResult<ReducedImage> ConvertPdt(std::span<const uint8_t> input, ImageMode mode, RunEvents& events);

}  // namespace keldor
