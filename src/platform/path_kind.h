// What stands at a path, asked of the file system without opening it:
// opening a named pipe waits for a writer for ever, and opening a device
// may act on it, so a command that only needs to know whether its output
// exists must not open it.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace keldor {

enum class PathKind {
  kNothing,     // no file, folder or link there
  kFile,        // a plain file, or a link to one
  kFolder,      // a folder, or a link to one
  kNamedPipe,   // a FIFO
  kDevice,      // a character or block device (on Windows: CON, NUL, COM1 ...)
  kSocket,      // a socket bound to the path
  kBrokenLink,  // a link whose target is not there
};

// The kind at the native path, links followed; a failure with the system's
// reason when it cannot be asked (a folder on the way that may not be read).
[[nodiscard]] Result<PathKind> PathKindOf(const std::string& native_path);

// "a named pipe", "a folder" ...: what the kind is, for a sentence.
constexpr std::string_view PathKindWords(PathKind kind) {
  switch (kind) {
    case PathKind::kNothing:
      return "nothing";
    case PathKind::kFile:
      return "a file";
    case PathKind::kFolder:
      return "a folder";
    case PathKind::kNamedPipe:
      return "a named pipe";
    case PathKind::kDevice:
      return "a device";
    case PathKind::kSocket:
      return "a socket";
    case PathKind::kBrokenLink:
      return "a link whose target is not there";
  }
  return "something else";
}

// Where names follow Windows' rules: there a device name (CON, NUL.PAK) or a
// trailing dot or blank names no file of its own.
#ifdef _WIN32
inline constexpr bool kWindowsNames = true;
#else
inline constexpr bool kWindowsNames = false;
#endif

}  // namespace keldor
