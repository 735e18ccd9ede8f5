// Our reader of the profile (INI) form, matching the Windows profile
// functions for what settings files hold:
//   [Section]          the name between "[" and the last "]", blanks around it
//                      dropped, matched without regard to ASCII case; a line
//                      that opens with "[" but has no "]" is no section header
//   key = value        blanks around key and value are dropped; one pair of
//                      matching quotes around the whole value is removed
//   ; comment          never a key
// CR, LF and CRLF all end a line, and Ctrl+Z (the old DOS end-of-file mark)
// counts as a blank, as it does for Windows. When a key stands twice in the
// section the first one counts; when a section stands twice, only the first
// one is read.
#include "base/profile_text.h"

#include <algorithm>
#include <optional>

#include "base/ascii_case.h"

namespace keldor {

namespace {

// The Int function reads its number out of a 30-character buffer.
constexpr size_t kIntBufferSize = 30;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == 0x1A; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Cuts the next line off the text, without its line end.
std::string_view TakeLine(std::string_view& text) {
  size_t end = 0;
  while (end < text.size() && !IsLineEnd(text[end])) ++end;
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end);
  while (!text.empty() && IsLineEnd(text.front())) text.remove_prefix(1);
  return line;
}

// The raw value of the key in the first section of that name, or none.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section, std::string_view key) {
  if (text.starts_with(kProfileUtf8Mark)) text.remove_prefix(kProfileUtf8Mark.size());

  bool seen_section = false;
  bool in_section = false;
  while (!text.empty()) {
    std::string_view line = TrimProfileBlanks(TakeLine(text));
    if (auto name = ProfileSectionName(line)) {
      if (in_section) return std::nullopt;  // the first section of that name has ended
      in_section = !seen_section && EqualsIgnoringAsciiCase(*name, section);
      seen_section = seen_section || in_section;
      continue;
    }
    if (!in_section || line.empty() || line.front() == ';') continue;

    const ProfileKeyLine split = SplitProfileKeyLine(line);
    if (EqualsIgnoringAsciiCase(split.key, key)) return split.value;
  }
  return std::nullopt;
}

// The digit's value, or none when it is no letter or digit of the base.
std::optional<uint32_t> DigitValue(char c, uint32_t base) {
  uint32_t value;
  if (c >= '0' && c <= '9') {
    value = static_cast<uint32_t>(c - '0');
  } else if (c >= 'A' && c <= 'Z') {
    value = static_cast<uint32_t>(c - 'A' + 10);
  } else if (c >= 'a' && c <= 'z') {
    value = static_cast<uint32_t>(c - 'a' + 10);
  } else {
    return std::nullopt;
  }
  if (value >= base) return std::nullopt;
  return value;
}

}  // namespace

std::string_view TrimProfileBlanks(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  return line;
}

std::optional<std::string_view> ProfileSectionName(std::string_view line) {
  if (!line.starts_with('[')) return std::nullopt;
  size_t close = line.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimProfileBlanks(line.substr(1, close - 1));
}

ProfileKeyLine SplitProfileKeyLine(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {TrimProfileBlanks(line), {}};
  return {TrimProfileBlanks(line.substr(0, equals)), TrimProfileBlanks(line.substr(equals + 1))};
}

std::string ProfileStringFromText(std::string_view text, std::string_view section, std::string_view key,
                                  size_t buffer_size) {
  if (buffer_size == 0) return {};
  auto value = FindValue(text, section, key);
  if (!value) return {};
  std::string_view unquoted = Unquote(*value);
  return std::string(unquoted.substr(0, std::min(unquoted.size(), buffer_size - 1)));
}

// The number is read as Windows' integer parser reads it: control bytes and
// blanks skipped, an optional sign, then "0x", "0o" or "0b" for base 16, 8 or
// 2 (otherwise base 10), then digits up to the first that does not belong;
// the total runs modulo 2^32 and a minus sign negates it there.
uint32_t ProfileIntFromText(std::string_view text, std::string_view section, std::string_view key) {
  return ProfileNumberOf(ProfileStringFromText(text, section, key, kIntBufferSize)).value;
}

ProfileNumber ProfileNumberOf(std::string_view digits) {
  while (!digits.empty() && static_cast<unsigned char>(digits.front()) <= ' ') digits.remove_prefix(1);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  uint32_t base = 10;
  if (digits.size() >= 2 && digits[0] == '0') {
    constexpr std::pair<char, uint32_t> kPrefixes[] = {{'b', 2}, {'o', 8}, {'x', 16}};
    for (const auto& [letter, prefix_base] : kPrefixes) {
      if (digits[1] == letter) {
        base = prefix_base;
        digits.remove_prefix(2);
        break;
      }
    }
  }
  ProfileNumber number;
  uint64_t whole = 0;  // the total as long as it fits in 32 bits
  for (char c : digits) {
    auto digit = DigitValue(c, base);
    if (!digit) break;
    number.value = number.value * base + *digit;
    if (!number.overflowed) {
      whole = whole * base + *digit;
      number.overflowed = whole > UINT32_MAX;
    }
  }
  if (negative) number.value = 0u - number.value;
  return number;
}

}  // namespace keldor
