// The one rule for a name that must stay one file or folder directly inside
// its folder, on Windows as on POSIX: the settings check refuses a name that
// breaks it, and extract mends the names it takes from a package with it.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/shift_jis.h"

namespace keldor {

// A byte that, standing as a character of its own, would take a name out of
// its folder on some system: a separator, a drive letter's colon, a control
// byte. As the second byte of a double-byte character (0x5C in ソ, 表, 能)
// it is part of that character and harmless.
constexpr bool LeavesTheFolder(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || byte == '\\' || byte == '/' || byte == ':';
}

// Besides what leaves the folder, the characters Windows refuses in a name.
constexpr bool IsRefusedByWindows(unsigned char byte) {
  return std::string_view("*?\"<>|").find(static_cast<char>(byte)) != std::string_view::npos;
}

// The position of the first character of one byte that leaves the folder,
// or npos. A lead byte without a valid trail byte is a byte of its own, so
// it hides nothing behind it.
constexpr size_t FirstFolderEscape(std::string_view name) {
  for (size_t i = 0; i < name.size(); i += CharacterLength(name, i)) {
    if (CharacterLength(name, i) == 1 && LeavesTheFolder(static_cast<unsigned char>(name[i]))) return i;
  }
  return std::string_view::npos;
}

// True when Windows opens a device for the name instead of a file of that
// name: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9,
// in any case, whatever extension follows and whatever blanks stand before
// it ("con .txt" is the console too). The superscript digits that Windows
// also takes after COM and LPT have no Shift-JIS form, so no name here holds one.
constexpr bool IsWindowsDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  auto starts_as = [stem](std::string_view device) {
    if (stem.size() < device.size()) return false;
    for (size_t i = 0; i < device.size(); ++i) {
      const char c = stem[i] >= 'a' && stem[i] <= 'z' ? static_cast<char>(stem[i] - 'a' + 'A') : stem[i];
      if (c != device[i]) return false;
    }
    return true;
  };
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (stem.size() == device.size() && starts_as(device)) return true;
  }
  return stem.size() == 4 && (starts_as("COM") || starts_as("LPT")) && stem[3] >= '0' && stem[3] <= '9';
}

// True when Windows would drop the name's last character: a trailing dot or
// blank (so "Game." and "Game" are one folder there).
constexpr bool EndsWithDotOrBlank(std::string_view name) {
  return !name.empty() && (name.back() == '.' || name.back() == ' ');
}

// True when the name is one file or folder directly inside its folder.
constexpr bool IsSafeOutputName(std::string_view name) {
  return name != "." && name != ".." && FirstFolderEscape(name) == std::string_view::npos;
}

}  // namespace keldor
