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

// The system's messages, names and settings are Shift-JIS.
inline constexpr UINT kCodePage932 = 932;

}  // namespace keldor
