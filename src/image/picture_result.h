// The outcome of decoding or converting one picture: the picture, or why
// there is none. Readers leave a non-picture out with a warning and report a
// failed allocation like any other.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

namespace keldor {

enum class PictureError {
  kNotAPicture,         // no "PDT1", too short for its header, or an absurd size
  kSizeBeyondItsBytes,  // claims more pixels than its streams could ever produce
  kOutOfMemory,         // the picture's buffers could not be had
};

template <typename Picture>
class PictureResult {
 public:
  PictureResult(Picture picture) : value_(std::move(picture)) {}
  PictureResult(PictureError error) : value_(error) {}

  explicit operator bool() const { return std::holds_alternative<Picture>(value_); }
  PictureError error() const {
    assert(!*this);
    return std::get<PictureError>(value_);
  }
  Picture& operator*() { return std::get<Picture>(value_); }
  const Picture& operator*() const { return std::get<Picture>(value_); }
  Picture* operator->() { return &std::get<Picture>(value_); }
  const Picture* operator->() const { return &std::get<Picture>(value_); }

 private:
  std::variant<Picture, PictureError> value_;
};

}  // namespace keldor
