#include "image/image_mode.h"

#include <gtest/gtest.h>

namespace keldor {
namespace {

TEST(SelectImageMode, NamesAreComparedWholeAndCaseSensitively) {
  PictureModeNames names;
  names.GRDAT = "BG_CHARACTER_STAND01.PDT";  // upper-cased when the settings were read
  names.COLKEY[0] = "sel01.pdt";             // as written: can never match
  names.COLKEY[1] = "SEL02.PDT";
  names.COLKEY[2] = "BG_CHARACTER_STAND01.PDT";
  names.COLKEY[3] = "FACE_ANGRY_LONG_NAME.PDT";

  const struct {
    const char* name;
    ImageMode mode;
  } cases[] = {
      {"BG_CHARACTER_STAND01.PDT", ImageMode::Grdat},  // GRDAT wins over a COLKEY of the same name
      {"BG_CHARACTER_STAND01", ImageMode::Normal},     // no extension, no match
      {"BG_CHARACTER_STAND0", ImageMode::Normal},      // the first 15 bytes do not suffice
      {"SEL01.PDT", ImageMode::Normal},                // lower-case COLKEY never matches
      {"SEL02.PDT", ImageMode::ColKey},
      {"FACE_ANGRY_LONG_NAME.PDT", ImageMode::ColKey},  // a slot after a non-matching one
      {"FACE_ANGRY_LONG_NAME.PDT2", ImageMode::Normal},
      {"", ImageMode::ColKey},  // empty slots match only an empty name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SelectImageMode(c.name, names), c.mode);
  }

  names.GRDAT.clear();
  EXPECT_EQ(SelectImageMode("", names), ImageMode::Grdat);
}

}  // namespace
}  // namespace keldor
