// The Windows headers, included one way everywhere: without the rarely used
// parts and without the min/max macros that clash with the standard library.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace keldor {

// The system's own code page 932, which the tests hold our table (base/cp932.h) against;
// the program itself converts with our table only.
inline constexpr UINT kCodePage932 = 932;

}  // namespace keldor
