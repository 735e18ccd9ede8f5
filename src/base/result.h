// The outcome of a step that can fail: the value, or why there is none.
// Callers test it like an optional. The reason is words for the user by
// default (`Result<T>`), or a code the caller turns into words in its own
// place (`Result<Picture, PictureError>`). A step that gives nothing but
// success returns `Result<Done>`.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <utility>

namespace keldor {

// What a failing step returns: `return Failure{"the index cannot be read"};`
struct Failure {
  std::string error;
};

// The value of a step that has nothing to give but success.
struct Done {};

template <typename T, typename Error = std::string>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value is a success
  // NOLINTNEXTLINE: and a failure is not
  Result(Failure failure) requires std::same_as<Error, std::string> : error_(std::move(failure.error)) {}
  // NOLINTNEXTLINE: an error code is a failure too
  Result(Error error) requires(!std::same_as<Error, std::string>) : error_(std::move(error)) {}

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

  // Why there is no value; empty (or the code's default) on success.
  const Error& error() const { return error_; }

 private:
  std::optional<T> value_;
  Error error_{};
};

}  // namespace keldor
