// The name under which a file goes into the package: the bytes of its path
// after the last separator, or the whole path when it has none.
#pragma once

#include <string_view>

#include "base/shift_jis.h"

namespace keldor {

// A 0x5C byte that is the second byte of a double-byte character (ソ, 表, 能)
// is part of the name, not a separator: cutting there would store
// "TEXT\\ソ.TXT" and "TEXT\\表.TXT" both as ".TXT". "/" separates as well, for
// paths written on POSIX.
constexpr std::string_view EntryNameOf(std::string_view path) {
  size_t last = LastSeparator(path);
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

// The folder part of a path: everything up to and including its last
// separator (empty when it has none), by the same rule.
constexpr std::string_view FolderPartOf(std::string_view path) {
  size_t last = LastSeparator(path);
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

}  // namespace keldor
