// ASCII case, the one way KELDOR changes or ignores it. Locale-free and byte
// by byte, so that a name compares and stores the same on every system.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace keldor {

// The letter a-z raised to A-Z; every other byte as it is.
constexpr char UpperAsciiChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

constexpr bool IsLowerAscii(char c) { return c >= 'a' && c <= 'z'; }

// Raises the ASCII letters a-z by byte, ignoring locale and double-byte
// characters (the trail byte of a Shift-JIS character is raised too: the
// stored names on the handheld depend on exactly this).
inline void UpperAscii(std::string& text) {
  for (char& c : text) c = UpperAsciiChar(c);
}

// The same over a NUL-terminated name inside a fixed field: stops at the
// first NUL or at the end of the field.
inline void UpperAscii(std::span<uint8_t> field) {
  for (uint8_t& c : field) {
    if (c == 0) break;
    c = static_cast<uint8_t>(UpperAsciiChar(static_cast<char>(c)));
  }
}

// An upper-cased copy, for callers that must keep their own text.
inline std::string UpperAsciiCopy(std::string_view text) {
  std::string copy(text);
  UpperAscii(copy);
  return copy;
}

// Equal when they differ at most in the case of ASCII letters.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
  }
  return true;
}

}  // namespace keldor
