#include "image/image_mode.h"

namespace keldor {

ImageMode SelectImageMode(std::string_view name, const PictureModeNames& names) {
  if (name == names.GRDAT) return ImageMode::Grdat;
  for (const std::string& colkey : names.COLKEY) {
    if (name == colkey) return ImageMode::ColKey;
  }
  return ImageMode::Normal;
}

}  // namespace keldor
