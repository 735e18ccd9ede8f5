// The codes a key press without a character gives, as the C runtime's
// console key read gives them on Windows: a lead value (0 for function keys,
// the keypad and Alt combinations, 224 for the grey keys beside the
// letters) and then a second code. Pure tables; each user interface reads
// the raw key its own way and looks it up here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace keldor {

struct KeyCode {
  int lead;
  int second;
};

// A terminal's escape sequence (the bytes after the Escape byte: "[A" is
// Up, "OP" is F1, "[15~" is F5); modifiers ("[1;5A", Ctrl+Up) do not change
// which key it is. None for a sequence of no known key.
std::optional<KeyCode> KeyOfEscapeSequence(std::string_view after_escape);

struct KeyState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool enhanced = false;  // one of the grey keys beside the letters
};

// A Windows console key event by its scan code and the keys held with it;
// none for a key that yields nothing (Shift alone, Caps Lock, the Windows
// key) or a character key.
std::optional<KeyCode> KeyOfScanCode(uint16_t scan_code, KeyState state);

}  // namespace keldor
