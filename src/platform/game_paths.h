// Paths as the settings write them: Windows separators ("\"), any letter
// case, Shift-JIS names. Opening such a path resolves it against the file
// system of the machine (on POSIX: "\" and "/" both separate, and each
// component is matched without regard to ASCII case).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_handles.h"

namespace keldor {

// The separator this platform writes between folders.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Opens an existing file, resolving the path as described above.
[[nodiscard]] Result<InputFile> OpenInputFile(std::string_view path);

// The native path of an existing file or folder, resolved as above; none when
// it does not exist.
std::optional<std::string> ResolveExistingPath(std::string_view path);

// The form in which a name from the settings is created on disk: on POSIX
// with a UTF-8 locale its UTF-8 form, elsewhere the bytes unchanged.
std::string NativeName(std::string_view cp932_name);

}  // namespace keldor
