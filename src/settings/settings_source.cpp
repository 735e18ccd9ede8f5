#include "settings/settings_source.h"

#include <vector>

#include "base/ascii_case.h"
#include "base/cp932.h"
#include "base/profile_text.h"
#include "base/text_format.h"
#include "platform/console.h"
#include "platform/file_handles.h"
#include "settings/settings_keys.h"

namespace keldor {

namespace {

constexpr const char* kSection = settings_keys::kSection;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

std::string ReadWholeText(const std::string& path) {
  std::optional<InputFile> file = OpenNativeInputFile(path);
  if (!file) return {};
  std::string text(static_cast<size_t>(file->size()), '\0');
  const size_t read = file->ReadAt(0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
  text.resize(read);
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// How many bytes the UTF-8 sequence opened by this byte has; 0 for a byte
// that opens none.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The length of the well-formed UTF-8 sequence at the start, or 0 (a stray
// byte, an overlong form, a surrogate, a sequence cut short).
size_t WellFormedLength(std::string_view bytes) {
  const unsigned char lead = static_cast<unsigned char>(bytes[0]);
  const size_t length = SequenceLength(lead);
  if (length <= 1 || length > bytes.size()) return length == 1 ? 1 : 0;
  const unsigned char second = static_cast<unsigned char>(bytes[1]);
  unsigned char low = 0x80, high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (second < low || second > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

bool IsAlmostUtf8(std::string_view bytes) {
  // Japanese in UTF-8 is three bytes a character; Shift-JIS text forms such
  // a sequence only by chance, between bytes that are no UTF-8 at all.
  size_t in_long_sequences = 0;
  size_t stray = 0;
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = WellFormedLength(bytes.substr(i));
    if (length == 0) {
      ++stray;
      ++i;
      continue;
    }
    if (length >= 3) in_long_sequences += length;
    i += length;
  }
  return stray > 0 && in_long_sequences >= 3 * stray;
}

bool IsNonAsciiUtf8(std::string_view bytes) {
  bool non_ascii = false;
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = SequenceLength(static_cast<unsigned char>(bytes[i]));
    if (length == 0 || i + length > bytes.size()) return false;
    for (size_t j = 1; j < length; ++j) {
      if ((static_cast<unsigned char>(bytes[i + j]) & 0xC0) != 0x80) return false;
    }
    non_ascii = non_ascii || length > 1;
    i += length;
  }
  return non_ascii;
}

bool HasSection(std::string_view text, std::string_view section) {
  std::string wanted(section);
  UpperAscii(wanted);
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    std::string_view line = TrimBlanks(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.starts_with('[') || line.find(']') == std::string_view::npos) continue;
    std::string name(TrimBlanks(line.substr(1, line.rfind(']') - 1)));
    UpperAscii(name);
    if (name == wanted) return true;
  }
  return false;
}

ConvertedSettings SettingsTextToShiftJis(std::string_view utf8) {
  ConvertedSettings result;
  size_t line_number = 0;
  while (!utf8.empty()) {
    ++line_number;
    const size_t end = utf8.find('\n');
    const std::string_view line = utf8.substr(0, end == std::string_view::npos ? utf8.size() : end + 1);
    utf8.remove_prefix(line.size());
    if (std::optional<std::string> converted = Utf8ToCp932(line)) {
      result.text += *converted;
      continue;
    }
    const std::string_view content = TrimBlanks(line.substr(0, line.find_first_of("\r\n")));
    const bool is_utf8 = IsUtf8(line);
    if (content.starts_with(';')) {
      result.text += "\r\n";
      if (!is_utf8) result.comments_not_utf8.push_back(line_number);
      continue;
    }
    const size_t equals = content.find('=');
    const std::string key(TrimBlanks(content.substr(0, equals == std::string_view::npos ? 0 : equals)));
    if (!is_utf8) {
      result.error = FormatText(
          "the file is UTF-8 but for line %zu%s, which holds bytes that are no UTF-8: save the file as UTF-8 or "
          "as Shift-JIS throughout",
          line_number, key.empty() ? "" : (" (" + key + ")").c_str());
    } else {
      result.error = equals == std::string_view::npos
                         ? FormatText("line %zu is no UTF-8 text with a Shift-JIS form", line_number)
                         : key + " contains a character that has no Shift-JIS form";
    }
    return result;
  }
  return result;
}

SettingsSource::SettingsSource(std::string path) : path_(std::move(path)), text_(ReadWholeText(path_)) {
  // A file saved as "Unicode" (UTF-16, little-endian, with its mark), which
  // Windows' own profile functions read too: taken as the UTF-8 it stands for.
  if (std::string_view(text_).starts_with(kUtf16Mark)) {
    std::u16string units;
    for (size_t i = kUtf16Mark.size(); i + 1 < text_.size(); i += 2) {
      units.push_back(
          static_cast<char16_t>(static_cast<unsigned char>(text_[i]) | static_cast<unsigned char>(text_[i + 1]) << 8));
    }
    text_ = std::string(kUtf8Mark) + Utf16ToUtf8(units);
  }
  const std::string& text = text_;
  const bool marked = std::string_view(text).starts_with(kUtf8Mark);
  // Without a mark, text beyond ASCII that is all valid UTF-8 is UTF-8 (what
  // editors on Linux write): Shift-JIS text is hardly ever valid UTF-8.
  looks_like_utf8_ = !marked && (IsNonAsciiUtf8(text) || IsAlmostUtf8(text));
  if (marked || looks_like_utf8_) {
    ConvertedSettings converted = SettingsTextToShiftJis(std::string_view(text).substr(marked ? kUtf8Mark.size() : 0));
    error_ = std::move(converted.error);
    converted_ = std::move(converted.text);
    comments_not_utf8_ = std::move(converted.comments_not_utf8);
    has_section_ = HasSection(*converted_, kSection);
    return;
  }
  has_section_ = HasSection(text, kSection);
}

// Every key comes from the text read once, on every system alike: the
// system's own profile functions would read it in the system code page.
std::string SettingsSource::Text(std::string_view key, size_t buffer_size) const {
  return ProfileStringFromText(converted_ ? *converted_ : text_, kSection, key, buffer_size);
}

uint32_t SettingsSource::Number(std::string_view key) const {
  return ProfileIntFromText(converted_ ? *converted_ : text_, kSection, key);
}

}  // namespace keldor
