/*
 * Turns the text of a game's settings into two names for its package, a title and a file name,
 * each with a sentence saying where it came from. A lookup pulls single values out of the text,
 * and its optional result is what both choosers take. Each chooser cleans the value first, tries
 * the folder's name when nothing usable remains, and ends at a fixed name, so neither returns an
 * empty one. Nothing is kept between calls.
 */
#include "init/game_identity.h"

#include <vector>

#include "base/ascii_case.h"
#include "base/file_names.h"
#include "base/shift_jis.h"
#include "base/text_format.h"

namespace keldor {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const size_t start = text.find_first_not_of(kBlanks);
  // Without this return, substr would throw std::out_of_range on text that is empty or all blanks.
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

// The text as a folder name: refused ASCII characters become "_", control
// bytes go, and blanks and dots at the ends go too (Windows drops them).
std::string AsFolderName(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i += CharacterLength(text, i)) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (CharacterLength(text, i) == 2) {
      // The second byte of a Shift-JIS pair can equal an ASCII character such as the backslash
      // (0x5C), so pairs are copied whole and never tested for refused characters.
      out.append(text.substr(i, 2));
    } else if (byte < 0x20 || byte == 0x7F) {
      continue;
    } else {
      out.push_back(LeavesTheFolder(byte) || IsRefusedByWindows(byte) ? '_' : static_cast<char>(byte));
    }
  }
  const size_t end = out.find_last_not_of(" .");
  out.erase(end == std::string::npos ? 0 : end + 1);
  return std::string(Trim(out));
}

std::string ShortAsciiName(std::string_view text) {
  std::string out;
  for (char c : text) {
    // The limit counts kept characters, not those read: "My Game 2000" gives "MYGAME20".
    if (out.size() == kMaxFileStem) break;
    c = UpperAsciiChar(c);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') out.push_back(c);
  }
  return out;
}

// The reason, with a word on what was cut when the name is not the source
// in upper case: a user looking for the package must know why it differs.
std::string Shortened(std::string reason, std::string_view source, std::string_view stem) {
  if (UpperAsciiCopy(source) == stem) return reason;
  return reason + FormatText(
                      ", shortened to %zu of its characters: a package file name holds at most %zu letters, "
                      "digits, '_' or '-' before .PAK",
                      stem.size(), kMaxFileStem);
}

}  // namespace

// The first line that sets the key wins, and the key's case must match. A key with nothing after
// "=" gives an empty string, not nullopt.
std::optional<std::string> GameIniValue(std::string_view ini_text, std::string_view key) {
  size_t start = 0;
  while (start < ini_text.size()) {
    size_t end = ini_text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = ini_text.size();
    std::string_view line = Trim(ini_text.substr(start, end - start));
    // Between CR and LF this yields an empty line, which the length test below drops.
    start = end + 1;
    if (line.size() < key.size() + 1 || line[0] != '#' || line.substr(1, key.size()) != key) continue;
    std::string_view rest = Trim(line.substr(1 + key.size()));
    // This also turns away longer keys: a search for CAPTION on "#CAPTION2=x" leaves "2=x".
    if (rest.empty() || rest[0] != '=') continue;
    std::string_view value = Trim(rest.substr(1));
    if (!value.empty() && value[0] == '"') {
      value.remove_prefix(1);
      // Text after the closing quote is dropped; with no closing quote, find gives npos and the
      // rest of the line is kept.
      value = value.substr(0, value.find('"'));
    }
    return std::string(value);
  }
  return std::nullopt;
}

ChosenName ChooseTitle(const std::optional<std::string>& caption, std::string_view folder_name) {
  if (caption) {
    // Cleaning before the cut keeps dropped bytes from using up the 31; cleaning again removes a
    // blank or dot that the cut left at the end.
    std::string title = AsFolderName(CutOnCharacter(AsFolderName(*caption), kMaxTitleBytes));
    if (!title.empty() && title != "." && title != "..") return {title, "from #CAPTION in GAMEEXE.INI"};
  }
  std::string title = AsFolderName(CutOnCharacter(AsFolderName(folder_name), kMaxTitleBytes));
  const char* why = caption ? "from the game folder's name (#CAPTION gives no usable title)"
                            : "from the game folder's name (GAMEEXE.INI has no #CAPTION)";
  if (title.empty() || title == "." || title == "..")
    return {"Game", "a stand-in: neither #CAPTION nor the folder's name gives a title"};
  return {title, why};
}

ChosenName ChoosePackageFileName(const std::optional<std::string>& regname, std::string_view folder_name) {
  if (regname) {
    std::vector<std::string_view> parts = SplitPathComponents(*regname);
    if (!parts.empty()) {
      std::string stem = ShortAsciiName(parts.back());
      if (!stem.empty()) {
        return {stem + ".PAK", Shortened("from the last part of #REGNAME " + *regname, parts.back(), stem)};
      }
    }
  }
  std::string stem = ShortAsciiName(folder_name);
  if (!stem.empty()) return {stem + ".PAK", Shortened("from the game folder's name", folder_name, stem)};
  return {"GAME.PAK", "a stand-in: neither #REGNAME nor the folder's name has ASCII letters or digits"};
}

}  // namespace keldor
