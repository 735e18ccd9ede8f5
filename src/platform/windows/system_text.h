// Names between the program and Windows. The system speaks UTF-16; inside,
// a name is held as the game holds its own: Shift-JIS by our code page 932
// table, with the characters it lacks carried along (base/cp932.h), so that
// a game folder and the settings' paths after it follow one set of rules,
// whatever code page the system has.
#pragma once

#include <string>
#include <string_view>

#include "platform/windows/windows_api.h"

namespace keldor {

std::wstring WideOf(std::string_view native);
std::string NativeOf(std::wstring_view wide);

// The form of a path for the file system calls: as it is while it is short,
// else made absolute in the "\\?\" form that lifts the 260-character limit.
std::wstring SystemPath(std::string_view native);

// A path in the "\\?\" form that the file system calls take beyond 260
// characters, for one that is long and absolute already; a short one as it is.
// Writes into the buffer without allocating and gives the length written.
size_t SystemPathInto(std::string_view native, wchar_t* out, size_t capacity);

}  // namespace keldor
