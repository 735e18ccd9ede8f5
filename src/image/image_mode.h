// How a picture is reduced, chosen from its name by the GRDAT and COLKEY settings.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace keldor {

enum class ImageMode {
  Normal = 0,  // each 2x2 block averaged
  Grdat = 1,   // the first pixel's colour keyed out into a new mask, then as Normal
  ColKey = 2,  // each block takes its first pixel; the mask is still averaged
};

struct PictureModeNames {
  std::string GRDAT;                   // upper-cased when the settings are read
  std::array<std::string, 16> COLKEY;  // as written in the settings
};

// The mode for an upper-cased picture name. Names are compared whole and
// case-sensitively, so a COLKEY written in lower case never matches.
ImageMode SelectImageMode(std::string_view name, const PictureModeNames& names);

}  // namespace keldor
