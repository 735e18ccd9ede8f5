// The outcome of a step that can fail for a reason the user should read: the
// value, or the reason in words. Callers test it like an optional.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace keldor {

// What a failing step returns: `return Failure{"the index cannot be read"};`
struct Failure {
  std::string error;
};

template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}                  // NOLINT: a value is a success
  Result(Failure failure) : error_(std::move(failure.error)) {}  // NOLINT: and a failure is not

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

  // Why there is no value; empty on success.
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

}  // namespace keldor
