// Shift-JIS (CP932) characters as bytes: which bytes pair up into one
// character, and where a path really separates. Pure rules, the same on
// every system; the conversions to and from UTF-8 live with the platform.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace keldor {

// True when the byte opens a double-byte Shift-JIS character.
constexpr bool IsShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True when the byte may follow a lead byte as the second byte of a
// double-byte character. "/", ":" and control bytes never can; 0x5C can.
constexpr bool IsShiftJisTrailByte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// The length in bytes (1 or 2) of the character that starts at `at`: two only
// for a lead byte followed by a valid trail byte. Every scan that must not
// take a trail byte for a separator, nor swallow a separator after a stray
// lead byte, steps through text with this one rule.
constexpr size_t CharacterLength(std::string_view text, size_t at) {
  const bool pair = at + 1 < text.size() && IsShiftJisLeadByte(static_cast<unsigned char>(text[at])) &&
                    IsShiftJisTrailByte(static_cast<unsigned char>(text[at + 1]));
  return pair ? 2 : 1;
}

// The position of the last "\\" or "/" of a path that is a separator (no
// trail byte of a double-byte character), or npos when there is none.
constexpr size_t LastSeparator(std::string_view path) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < path.size(); i += CharacterLength(path, i)) {
    if (path[i] == '\\' || path[i] == '/') last = i;
  }
  return last;
}

// True when the first `kept` bytes of the text end inside a double-byte
// character, so that cutting there leaves half a character.
constexpr bool CutsCharacter(std::string_view text, size_t kept) {
  size_t i = 0;
  while (i < kept && i < text.size()) i += CharacterLength(text, i);
  return i > kept;
}

// The longest start of the text of at most `limit` bytes that keeps every
// character whole.
constexpr std::string_view CutOnCharacter(std::string_view text, size_t limit) {
  size_t end = 0;
  while (end < text.size() && end + CharacterLength(text, end) <= limit) end += CharacterLength(text, end);
  return text.substr(0, end);
}

// The components of a path, split at "/" and at "\\" where it is no trail
// byte of a double-byte character (ソ, 表, 能 end in 0x5C). Empty components
// are dropped.
std::vector<std::string_view> SplitPathComponents(std::string_view path);

}  // namespace keldor
