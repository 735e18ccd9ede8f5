// How a picture is reduced, chosen from its name by the GRDAT and COLKEY settings.
#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace keldor {

enum class ImageMode {
  Normal = 0,  // each 2x2 block averaged
  Grdat = 1,   // the first pixel's colour keyed out into a new mask, then as Normal
  ColKey = 2,  // each block takes its first pixel; the mask is still averaged
};

struct PictureModeNames {
  std::string GRDAT;                   // upper-cased when the settings are read
  std::array<std::string, 16> COLKEY;  // as written in the settings
  // When set, the picture readers add every picture name they meet, so that
  // a name in the settings that matches none can be told at the end.
  std::set<std::string>* seen = nullptr;
};

// A GRDAT or COLKEY that matches no picture met: the key, its name and the
// picture name it most likely meant (one that differs only in letter case or
// extension; empty when there is none).
struct UnmatchedPictureName {
  std::string key;
  std::string name;
  std::string likely;
};
[[nodiscard]] std::vector<UnmatchedPictureName> UnmatchedPictureNames(const PictureModeNames& names,
                                                                      const std::set<std::string>& seen);

// The mode for an upper-cased picture name. Names are compared whole and
// case-sensitively, so a COLKEY written in lower case never matches.
[[nodiscard]] ImageMode SelectImageMode(std::string_view name, const PictureModeNames& names);

}  // namespace keldor
