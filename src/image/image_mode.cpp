/*
 * Chooses how a picture is reduced by comparing its name with the settings, and lists the settings
 * names that no seen picture bears. Both compare whole names exactly; only the suggested likely
 * name is found more loosely.
 */
#include "image/image_mode.h"

#include "base/name_case.h"
#include "base/shift_jis.h"

namespace keldor {

namespace {

// The name without its extension (the part from the last dot that is no
// trail byte).
std::string_view Stem(std::string_view name) {
  size_t dot = std::string_view::npos;
  for (size_t i = 0; i < name.size(); i += CharacterLength(name, i)) {
    if (name[i] == '.') dot = i;
  }
  // Without a dot, npos keeps the whole name; "A.B.PDT" gives "A.B".
  return name.substr(0, dot);
}

std::string LikelyMeant(std::string_view wanted, const std::set<std::string>& seen) {
  for (const std::string& name : seen) {
    if (SameName(name, wanted)) return name;
  }
  // A second pass, so a name differing only in case wins over an earlier one differing in
  // extension.
  for (const std::string& name : seen) {
    if (SameName(Stem(name), Stem(wanted))) return name;
  }
  return {};
}

}  // namespace

std::vector<UnmatchedPictureName> UnmatchedPictureNames(const PictureModeNames& names,
                                                        const std::set<std::string>& seen) {
  std::vector<UnmatchedPictureName> unmatched;
  auto check = [&](std::string key, const std::string& name) {
    if (name.empty() || seen.contains(name)) return;
    unmatched.push_back({std::move(key), name, LikelyMeant(name, seen)});
  };
  check("GRDAT", names.GRDAT);
  for (size_t i = 0; i < names.COLKEY.size(); ++i)
    check("COLKEY_" + std::string(i < 10 ? "0" : "") + std::to_string(i), names.COLKEY[i]);
  return unmatched;
}

ImageMode SelectImageMode(std::string_view name, const PictureModeNames& names) {
  // Tested first, so GRDAT wins when a COLKEY holds the same name.
  if (name == names.GRDAT) return ImageMode::Grdat;
  for (const std::string& colkey : names.COLKEY) {
    if (name == colkey) return ImageMode::ColKey;
  }
  return ImageMode::Normal;
}

}  // namespace keldor
