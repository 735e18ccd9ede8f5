// Reading values from a settings file in the Windows profile (INI) form, by
// the system's own functions where it has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keldor {

// Whether the system has its own profile reader (Windows). Elsewhere our
// reader (base/profile_text.h) is the rule, and a caller that holds the
// file's text reads its keys from that text instead of from the file again.
#ifdef _WIN32
inline constexpr bool kSystemReadsProfiles = true;
#else
inline constexpr bool kSystemReadsProfiles = false;
#endif

// The value of a key, at most buffer_size - 1 bytes; "" when the file, the
// section or the key is missing. Section and key names match without regard
// to case.
std::string ReadProfileString(std::string_view section, std::string_view key, size_t buffer_size,
                              const std::string& path);

// The value read as a number, as ProfileIntFromText reads it; 0 when missing or empty.
uint32_t ReadProfileInt(std::string_view section, std::string_view key, const std::string& path);

}  // namespace keldor
