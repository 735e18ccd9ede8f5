// Reading values from a settings file in the Windows profile (INI) form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keldor {

// The value of a key, at most buffer_size - 1 bytes; "" when the file, the
// section or the key is missing. Section and key names match without regard
// to case.
std::string ReadProfileString(std::string_view section, std::string_view key, size_t buffer_size,
                              const std::string& path);

// The value read as a number (optional sign, decimal digits or a "0x", "0o"
// or "0b" prefix, up to the first digit that does not belong), taken modulo
// 2^32; 0 when missing or empty.
uint32_t ReadProfileInt(std::string_view section, std::string_view key, const std::string& path);

// Our own reader of the format, over the file's bytes. The POSIX form uses it;
// it is built everywhere so that it can be checked against the Windows
// functions it imitates.
std::string ProfileStringFromText(std::string_view text, std::string_view section, std::string_view key,
                                  size_t buffer_size);
uint32_t ProfileIntFromText(std::string_view text, std::string_view section, std::string_view key);

}  // namespace keldor
