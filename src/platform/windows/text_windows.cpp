// CP932 to UTF-8 with the system's own code page 932 table, one character at
// a time, so that a byte that is no CP932 character passes unchanged.
#include "base/shift_jis.h"
#include "platform/text.h"
#include "platform/windows/windows_api.h"

namespace keldor {

namespace {

// 0x80 has no character in CP932; Windows still maps it to U+0080, which
// would make it the one byte that converts differently here and on POSIX.
constexpr unsigned char kUnassigned = 0x80;

// The UTF-8 form of one CP932 character, or "" when the bytes are none.
std::string ConvertCharacter(std::string_view character) {
  if (character.size() == 1 && static_cast<unsigned char>(character[0]) == kUnassigned) return {};
  wchar_t wide[2];
  int wide_length = MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, character.data(),
                                        static_cast<int>(character.size()), wide, 2);
  if (wide_length <= 0) return {};
  char utf8[8];
  int length = WideCharToMultiByte(CP_UTF8, 0, wide, wide_length, utf8, sizeof utf8, nullptr, nullptr);
  return length > 0 ? std::string(utf8, static_cast<size_t>(length)) : std::string();
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2 + 8);
  for (size_t i = 0; i < cp932.size();) {
    unsigned char byte = static_cast<unsigned char>(cp932[i]);
    if (byte < 0x80) {
      out.push_back(cp932[i++]);
      continue;
    }
    const size_t length = CharacterLength(cp932, i);
    std::string converted = ConvertCharacter(cp932.substr(i, length));
    if (converted.empty()) {
      out.push_back(cp932[i++]);  // not CP932 here: keep the byte, go on with the next
      continue;
    }
    out += converted;
    i += length;
  }
  return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  const int input_length = static_cast<int>(utf8.size());
  int wide_length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), input_length, nullptr, 0);
  if (wide_length <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(wide_length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), input_length, wide.data(), wide_length);
  // No best fit: a character CP932 lacks must fail, not become a look-alike.
  BOOL used_default = FALSE;
  int length = WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide.data(), wide_length, nullptr, 0, nullptr,
                                   &used_default);
  if (length <= 0 || used_default) return std::nullopt;
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, wide.data(), wide_length, out.data(), length, nullptr,
                      &used_default);
  if (used_default) return std::nullopt;
  return out;
}

}  // namespace keldor
