// Our reader of the profile (INI) form over a file's bytes: the settings
// reader's rule wherever the system has no reader of its own, and the
// reference the Windows functions are checked against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keldor {

// The value of a key, at most buffer_size - 1 bytes; "" when the section or
// the key is missing. Section and key names match without regard to case.
std::string ProfileStringFromText(std::string_view text, std::string_view section, std::string_view key,
                                  size_t buffer_size);

// The value read as a number (optional sign, decimal digits or a "0x", "0o"
// or "0b" prefix, up to the first digit that does not belong), taken modulo
// 2^32; 0 when missing or empty.
uint32_t ProfileIntFromText(std::string_view text, std::string_view section, std::string_view key);

// The pieces of the form, for a check that walks a file line by line the
// way the reader does. A UTF-8 mark at the start of the text is skipped.
inline constexpr std::string_view kProfileUtf8Mark = "\xEF\xBB\xBF";
// The line without the blanks around it (Ctrl+Z, the old end-of-file mark, is one).
std::string_view TrimProfileBlanks(std::string_view line);
// The name of a section header line ("[NAME]", blanks around the name
// dropped), or none when the (trimmed) line is no header.
std::optional<std::string_view> ProfileSectionName(std::string_view line);
// A key line split at its first "=", each side trimmed; the value is empty
// without one.
struct ProfileKeyLine {
  std::string_view key;
  std::string_view value;
};
ProfileKeyLine SplitProfileKeyLine(std::string_view line);

// A value already found, read as a number by that rule: the number, and
// whether its digits came to more than 32 bits hold before it was cut.
struct ProfileNumber {
  uint32_t value = 0;
  bool overflowed = false;
};
ProfileNumber ProfileNumberOf(std::string_view value);

}  // namespace keldor
