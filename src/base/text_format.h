// printf-style formatting into a string, for messages whose widths ("%2d")
// and forms are part of what the user sees.
#pragma once

#include <string>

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

}  // namespace keldor
