// Our reader of the profile (INI) form, matching the Windows profile
// functions for what settings files hold:
//   [Section]          section names match without regard to ASCII case
//   key = value        blanks around key and value are dropped; one pair of
//                      matching quotes around the whole value is removed
//   ; comment          never a key
// CRLF and LF both end a line. When a key stands twice in the section the
// first one counts; when a section stands twice, the first one counts.
#include <algorithm>
#include <optional>

#include "platform/profile.h"

namespace keldor {

namespace {

// The Int function reads its number out of a 30-character buffer.
constexpr size_t kIntBufferSize = 30;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The raw value of the key in the first section of that name, or none.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view section, std::string_view key) {
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());

  bool seen_section = false;
  bool in_section = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

    if (line.starts_with('[')) {
      if (in_section) return std::nullopt;  // the first section of that name has ended
      size_t close = line.find(']');
      std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
      in_section = !seen_section && EqualIgnoringCase(name, section);
      seen_section = seen_section || in_section;
      continue;
    }
    if (!in_section || line.empty() || line.front() == ';') continue;

    size_t equals = line.find('=');
    std::string_view name = Trim(line.substr(0, equals));
    if (!EqualIgnoringCase(name, key)) continue;
    if (equals == std::string_view::npos) return std::string_view();
    return Trim(line.substr(equals + 1));
  }
  return std::nullopt;
}

}  // namespace

std::string ProfileStringFromText(std::string_view text, std::string_view section, std::string_view key,
                                  size_t buffer_size) {
  if (buffer_size == 0) return {};
  auto value = FindValue(text, section, key);
  if (!value) return {};
  std::string_view unquoted = Unquote(*value);
  return std::string(unquoted.substr(0, std::min(unquoted.size(), buffer_size - 1)));
}

uint32_t ProfileIntFromText(std::string_view text, std::string_view section, std::string_view key) {
  std::string value = ProfileStringFromText(text, section, key, kIntBufferSize);
  std::string_view digits = value;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  uint32_t total = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    total = total * 10u + static_cast<uint32_t>(c - '0');
  }
  return negative ? 0u - total : total;
}

}  // namespace keldor
