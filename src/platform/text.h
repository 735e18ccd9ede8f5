// Conversion of the system's Shift-JIS (CP932) bytes for a UTF-8 world.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keldor {

// CP932 to UTF-8. A byte that is no valid CP932 passes unchanged, so nothing
// is ever lost from a name or a message.
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-8 to CP932, or none when the text is not UTF-8 or holds a character
// CP932 lacks. Names of a Japanese install copied to Linux are often UTF-8 on
// disk, while the game and the handheld know them in CP932.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

}  // namespace keldor
