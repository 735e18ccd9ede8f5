// What the profile form reads past without a word, found line by line in the
// settings text: a value the reader would take otherwise than it is written
// (a NUL in it, a number too large for 32 bits), and keys it never reads (a
// second [KELDORSET], numbers past the last item or colour key). Each note
// names its line, since the key alone may stand more than once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace keldor {

struct SettingsLineNote {
  // True where the value read differs from the one written; false where
  // the line is only not read.
  bool value_differs;
  std::string text;  // "line 7: ...", Shift-JIS bytes as the file has them
};

// The notes for the settings text (Shift-JIS, as the reader reads it), in
// line order.
std::vector<SettingsLineNote> CheckSettingsLines(std::string_view text);

}  // namespace keldor
