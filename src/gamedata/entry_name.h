// The name under which a file goes into the package: the bytes of its path
// after the last separator, or the whole path when it has none.
#pragma once

#include <string_view>

namespace keldor {

// Looks at single bytes, so a 0x5C that is the trail byte of a Shift-JIS
// character counts as a separator too: the stored names depend on exactly
// this. "/" separates as well, for paths written on POSIX.
constexpr std::string_view EntryNameOf(std::string_view path) {
  size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

// The folder part of a path: everything up to and including its last
// separator (empty when it has none).
constexpr std::string_view FolderPartOf(std::string_view path) {
  size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

}  // namespace keldor
