// The outcome of a step that can fail: the value, or the error that says why
// there is none. This is the one shape a failure travels in, from a system
// call up to the front end that renders it:
//
//   return Failure{"the index cannot be read: " + opened.error()};
//   return Failure{SystemReason(), ErrorKind::kNotFound};
//
// The error holds its words (for a system call, the system's reason taken
// where the call failed, never read later from errno) and its kind. Code that
// acts on a failure tests the kind, never the words. A step that gives
// nothing but success returns `Result<Done>`. The class is [[nodiscard]]:
// nothing that can fail is dropped unseen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace keldor {

// What went wrong, for the code that decides what happens next.
enum class ErrorKind : uint8_t {
  kFailed,              // nothing more particular than the words
  kNotFound,            // the file or folder is not there
  kHeldElsewhere,       // another process holds the file (another conversion)
  kOutOfMemory,         // a buffer could not be had
  kNotAPicture,         // no "PDT1", too short for its header, or an absurd size
  kSizeBeyondItsBytes,  // claims more pixels than its streams could ever produce
  kUnreadable,          // it is there, but reading it failed
  kOutsideFile,         // a package body does not lie inside the file
  kNotLzo,              // a package body is no valid LZO1X stream
  kWrongSize,           // a package body does not unpack to the size its index says
  kUsage,               // what was typed cannot be used (exits with the usage status)
};

// Why a step has no value: its words and its kind.
struct Error {
  std::string reason;
  ErrorKind kind = ErrorKind::kFailed;
};

// The spelling of a failing return: `return Failure{"..."}`.
using Failure = Error;

// The value of a step that has nothing to give but success.
struct Done {};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: a value is a success
  Result(Error error) : error_(std::move(error)) {}  // NOLINT: and an error is not

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

  // Why there is no value, in words; empty on success.
  const std::string& error() const { return error_.reason; }
  // What kind of failure; kFailed on success, so test the result first.
  ErrorKind kind() const { return error_.kind; }
  // The whole error, to pass a failure up unchanged: `return read.why();`
  const Error& why() const { return error_; }

 private:
  std::optional<T> value_;
  Error error_{};
};

}  // namespace keldor
