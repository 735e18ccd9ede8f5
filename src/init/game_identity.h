// What names a game: the #CAPTION and #REGNAME lines of its GAMEEXE.INI, and
// the package title and file name made from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keldor {

inline constexpr size_t kMaxTitleBytes = 31;
inline constexpr size_t kMaxFileStem = 8;

// The value of a "#KEY=value" line of GAMEEXE.INI (blanks around "=" allowed),
// with its quotes removed; none when no line sets the key.
std::optional<std::string> GameIniValue(std::string_view ini_text, std::string_view key);

struct ChosenName {
  std::string value;
  std::string reason;  // English, for the user and the comment above the key
};

// TITLESTR: the caption, else the folder's name, made fit for a folder name
// (characters Windows refuses in one become "_") and cut to 31 bytes.
ChosenName ChooseTitle(const std::optional<std::string>& caption, std::string_view folder_name);

// FILENAME: an upper-case ASCII name of at most 8 letters, digits, "_" or
// "-" from the last part of the registry name, else from the folder's name,
// with ".PAK".
ChosenName ChoosePackageFileName(const std::optional<std::string>& regname, std::string_view folder_name);

}  // namespace keldor
