#include "inspect/extract_names.h"

#include <array>

#include "base/ascii_case.h"
#include "base/cp932.h"
#include "base/file_names.h"
#include "base/name_case.h"
#include "base/shift_jis.h"
#include "base/text_format.h"

namespace keldor {

namespace {

constexpr char kReplacement = '_';

bool IsUnsafeByte(unsigned char byte) { return LeavesTheFolder(byte) || IsRefusedByWindows(byte); }

// Windows opens a device for these names, whatever the extension, and
// whatever blanks stand before it ("CON .TXT" is the console too).
bool IsDeviceName(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  UpperAscii(stem);
  static constexpr std::array<std::string_view, 6> kDevices{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : kDevices) {
    if (stem == device) return true;
  }
  // COM0 to COM9 and LPT0 to LPT9; the superscript digits that Windows also
  // takes have no Shift-JIS form, so no entry name holds one.
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace

std::string SafeFileName(std::string_view cp932_name) {
  std::string safe;
  for (size_t i = 0; i < cp932_name.size(); i += CharacterLength(cp932_name, i)) {
    unsigned char byte = static_cast<unsigned char>(cp932_name[i]);
    if (CharacterLength(cp932_name, i) == 2) {
      safe += cp932_name.substr(i, 2);
    } else {
      safe += IsUnsafeByte(byte) ? kReplacement : static_cast<char>(byte);
    }
  }
  for (size_t i = safe.size(); i > 0 && (safe[i - 1] == '.' || safe[i - 1] == ' '); --i) safe[i - 1] = kReplacement;
  if (safe.empty() || IsDeviceName(safe)) safe.insert(safe.begin(), kReplacement);
  return safe;
}

std::set<std::string> UniqueNames::KeysOf(const std::string& name) const {
  const std::u16string units = UpperNameUnits(Cp932CarriedToUtf16(name));
  std::string stored = "U";
  for (char16_t unit : units) {
    stored += static_cast<char>(unit >> 8);
    stored += static_cast<char>(unit & 0xFF);
  }
  std::string native = "N" + (native_ ? native_(name) : name);
  UpperAscii(native);
  return {stored, native};
}

bool UniqueNames::IsFree(const std::string& name) const {
  for (const std::string& key : KeysOf(name)) {
    if (taken_.contains(key)) return false;
  }
  return true;
}

std::string UniqueNames::Claim(const std::string& name, std::string_view companion_suffix) {
  // The number goes before the extension, so the file keeps its type.
  size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = name.size();
  std::string candidate = name;
  for (unsigned number = 2;; ++number) {
    std::string companion = candidate + std::string(companion_suffix);
    if (IsFree(candidate) && (companion_suffix.empty() || IsFree(companion))) {
      for (const std::string& claimed : {candidate, companion}) taken_.merge(KeysOf(claimed));
      return candidate;
    }
    candidate = name.substr(0, dot) + FormatText("~%u", number) + name.substr(dot);
  }
}

}  // namespace keldor
