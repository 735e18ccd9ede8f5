// What the profile form reads past without a word, found line by line in the
// settings text: a value the reader would take otherwise than it is written
// (a NUL in it, a number too large for 32 bits), and keys it never reads (a
// second [KELDORSET], numbers past the last item or colour key). Each note
// names its line, since the key alone may stand more than once.
#pragma once

#include <cstddef>
#include <map>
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

struct SettingsLineCheck {
  std::vector<SettingsLineNote> notes;  // in line order
  // The line (from 1) of each key the reader takes, by its upper-cased name:
  // where it stands first in the first [KELDORSET].
  std::map<std::string, size_t> key_lines;
};

// The notes for the settings text (Shift-JIS, as the reader reads it).
SettingsLineCheck CheckSettingsLines(std::string_view text);

}  // namespace keldor
