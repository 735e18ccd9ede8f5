// Conversion of the system's Shift-JIS (CP932) bytes for a UTF-8 world.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldor {

// CP932 to UTF-8. A byte that is no valid CP932 passes unchanged, so nothing
// is ever lost from a name or a message.
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-8 to CP932, or none when the text is not UTF-8 or holds a character
// CP932 lacks. Names of a Japanese install copied to Linux are often UTF-8 on
// disk, while the game and the handheld know them in CP932.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// True when the byte opens a double-byte Shift-JIS character.
constexpr bool IsShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The components of a path, split at "/" and at "\\" where it is no trail
// byte of a double-byte character (ソ, 表, 能 end in 0x5C). Empty components
// are dropped.
std::vector<std::string_view> SplitPathComponents(std::string_view path);

}  // namespace keldor
