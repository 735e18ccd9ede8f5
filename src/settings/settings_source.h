// Where the settings reader takes its values from. A Shift-JIS settings file
// (the form every reader of it expects) is read through the platform's
// profile functions, byte for byte. One that starts with a UTF-8 byte-order
// mark, or holds non-ASCII text that is all valid UTF-8, is turned into
// Shift-JIS first, in memory, so nothing after this sees UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldor {

class SettingsSource {
 public:
  explicit SettingsSource(std::string path);

  // A key's text, at most buffer_size - 1 bytes; "" when missing.
  std::string Text(std::string_view key, size_t buffer_size) const;
  // A key's number modulo 2^32; 0 when missing.
  uint32_t Number(std::string_view key) const;

  // Why the file cannot be read as settings: a UTF-8 character without a
  // Shift-JIS form, naming the key whose line holds it. Empty when it can.
  const std::string& error() const { return error_; }
  // No byte-order mark, but the text beyond ASCII is all valid UTF-8, or so
  // nearly all that a stray byte must have crept in (IsAlmostUtf8): read as
  // UTF-8 like a file with the mark, as Shift-JIS text is hardly ever valid
  // UTF-8. A line with the stray byte is an error unless it is a comment.
  bool looks_like_utf8() const { return looks_like_utf8_; }
  // False when no line opens the section [KELDORSET] (or the file cannot be read).
  bool has_section() const { return has_section_; }
  // The settings text as it is read: Shift-JIS, lines where the file has them.
  const std::string& text() const { return converted_ ? *converted_ : text_; }
  // The comment lines (numbered from 1) of a file read as UTF-8 that hold
  // bytes which are no UTF-8: passed over, as every comment is.
  const std::vector<size_t>& comments_not_utf8() const { return comments_not_utf8_; }

 private:
  std::string path_;
  std::string text_;                      // the file's bytes, read once
  std::optional<std::string> converted_;  // the Shift-JIS form of a UTF-8 file
  std::string error_;
  std::vector<size_t> comments_not_utf8_;
  bool looks_like_utf8_ = false;
  bool has_section_ = false;
};

// The UTF-8 text (without its mark) in Shift-JIS, line by line. A comment
// line that cannot be converted is dropped (no reader looks at it); any other
// such line is an error that names its key.
struct ConvertedSettings {
  std::string text;
  std::string error;
  std::vector<size_t> comments_not_utf8;  // line numbers, from 1
};
ConvertedSettings SettingsTextToShiftJis(std::string_view utf8);

// True when a line of the text opens the section: its name in brackets,
// blanks and ASCII case not counting.
bool HasSection(std::string_view text, std::string_view section);

// True when the bytes are UTF-8 but for a few stray bytes: the bytes in
// sequences of three or four bytes outnumber the stray ones three to one.
bool IsAlmostUtf8(std::string_view bytes);

// True when the bytes are valid UTF-8 and at least one of them is not ASCII.
bool IsNonAsciiUtf8(std::string_view bytes);

}  // namespace keldor
