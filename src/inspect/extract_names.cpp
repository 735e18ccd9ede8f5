/*
 * Turns entry names into file names in two steps. SafeFileName replaces what could leave the
 * folder or be refused by Windows, and UniqueNames::Claim then numbers the result until no earlier
 * claim collides with it. Claims are remembered as comparison keys in one set, two kinds per name,
 * and a name is free only when neither is taken.
 */
#include "inspect/extract_names.h"

#include <algorithm>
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
  // Walks back from the end and stops at the first other character: "A. ." becomes "A___", while
  // the dot in "A.B" stays.
  for (size_t i = safe.size(); i > 0 && (safe[i - 1] == '.' || safe[i - 1] == ' '); --i) safe[i - 1] = kReplacement;
  if (safe.empty() || IsWindowsDeviceName(safe)) safe.insert(safe.begin(), kReplacement);
  return safe;
}

std::set<std::string> UniqueNames::KeysOf(const std::string& name) const {
  const std::u16string units = UpperNameUnits(Cp932CarriedToUtf16(name));
  // The "U" and "N" prefixes keep stored and native keys from matching each other in the shared
  // set.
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
  auto numbered = [&](unsigned number) {
    return number < 2 ? name : name.substr(0, dot) + FormatText("~%u", number) + name.substr(dot);
  };
  // A new record starts at 0, which max raises to 1, the plain name; after that claim, "A.BMP"
  // starts at 2 and tries "A~2.BMP".
  unsigned& next = next_number_[{name, std::string(companion_suffix)}];
  for (unsigned number = std::max(next, 1u);; ++number) {
    const std::string candidate = numbered(number);
    const std::string companion = candidate + std::string(companion_suffix);
    if (IsFree(candidate) && (companion_suffix.empty() || IsFree(companion))) {
      // With an empty suffix both names are equal, and the second merge adds nothing.
      for (const std::string& claimed : {candidate, companion}) taken_.merge(KeysOf(claimed));
      next = number + 1;
      return candidate;
    }
  }
}

}  // namespace keldor
