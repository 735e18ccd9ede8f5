// A reduced picture as a PNG file, for people to look at: RGB565 widened to
// 8 bits a channel, the mask (when there is one) as alpha.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "inspect/reduced_picture.h"

namespace keldor {

// False in a build made without libpng (KELDOR_PNG=OFF).
bool PngExportAvailable();

// Encodes the picture into a whole PNG file; a picture without pixels has no
// PNG form.
Result<std::vector<uint8_t>> EncodePng(const ReducedPicture& picture);

}  // namespace keldor
