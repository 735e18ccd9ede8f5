// The outcome of decoding or converting one picture: the picture, or why
// there is none. Readers leave a non-picture out with a warning and report a
// failed allocation like any other.
#pragma once

#include "base/result.h"

namespace keldor {

enum class PictureError {
  kNotAPicture,         // no "PDT1", too short for its header, or an absurd size
  kSizeBeyondItsBytes,  // claims more pixels than its streams could ever produce
  kOutOfMemory,         // the picture's buffers could not be had
};

template <typename Picture>
using PictureResult = Result<Picture, PictureError>;

}  // namespace keldor
