#include "platform/exclusive_file.h"

#include <utility>

namespace keldor {

namespace {

// Both systems' "no file" value (-1, and INVALID_HANDLE_VALUE on Windows).
constexpr intptr_t kNoHandle = -1;

}  // namespace

ExclusiveFile::ExclusiveFile(ExclusiveFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)), path_(std::move(other.path_)), size_(other.size_) {}

ExclusiveFile& ExclusiveFile::operator=(ExclusiveFile&& other) noexcept {
  if (this != &other) {
    (void)Close();  // what it held is let go of; a failure changes nothing here
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
    size_ = other.size_;
  }
  return *this;
}

ExclusiveFile::~ExclusiveFile() { (void)Close(); }

}  // namespace keldor
