// printf-style formatting into a string, for messages whose widths ("%2d")
// and forms are part of what the user sees.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keldor {

// MinGW's C++ library formats by the C99 rules (%zu and the like), but GCC
// there checks "printf" formats against the old Microsoft rules.
#ifdef __MINGW32__
#define KELDOR_PRINTF_FORMAT(format_index, first_argument) \
  __attribute__((format(gnu_printf, format_index, first_argument)))
#else
#define KELDOR_PRINTF_FORMAT(format_index, first_argument) __attribute__((format(printf, format_index, first_argument)))
#endif

std::string FormatText(const char* format, ...) KELDOR_PRINTF_FORMAT(1, 2);

// A 64-bit count as "%llu" takes it: uint64_t is unsigned long on some
// systems and unsigned long long on others.
constexpr unsigned long long Ull(uint64_t value) { return static_cast<unsigned long long>(value); }

// 1234567 as "1,234,567".
std::string GroupDigits(uint64_t value);

// "1 problem", "3 problems": a count with its noun.
std::string CountOf(uint64_t count, std::string_view one, std::string_view many);

}  // namespace keldor
