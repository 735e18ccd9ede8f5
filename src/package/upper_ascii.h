#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace keldor {

// Raises the ASCII letters a-z by byte, ignoring locale and double-byte
// characters (the trail byte of a Shift-JIS character is raised too: the
// stored names on the handheld depend on exactly this).
inline void UpperAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
}

// The same over a NUL-terminated name inside a fixed field: stops at the
// first NUL or at the end of the field.
inline void UpperAscii(std::span<uint8_t> field) {
  for (uint8_t& c : field) {
    if (c == 0) break;
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 0x20);
  }
}

}  // namespace keldor
