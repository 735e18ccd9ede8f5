// The conversion settings file (extension "kcf"): one game's title, package
// name, header words, the items to convert and the names of the pictures
// reduced in a special way. Section "KELDORSET" of a profile (INI) file.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "package/package_format.h"
#include "platform/console.h"

namespace keldor {

inline constexpr size_t kMaxItems = 100;
inline constexpr size_t kColKeySlots = 16;

struct ConversionItem {
  std::string kind;  // TYPE_nn as written, at most 4 bytes
  std::string file;  // FILE_nn as written, at most 259 bytes, relative to the game folder
};

struct ConversionSettings {
  std::string FILENAME;                          // at most 259 bytes
  std::string GRDAT;                             // at most 259 bytes, upper-cased
  std::vector<ConversionItem> items;             // up to the first empty TYPE_nn
  std::array<std::string, kColKeySlots> COLKEY;  // as written; empty after the first empty one
};

// A settings file read and tested: the settings, the header with its
// settings fields filled, and what passes the rules but deserves a word, in
// English (names in it are Shift-JIS bytes as the file has them). The
// findings are data the run reports, not failures.
struct SettingsRead {
  ConversionSettings settings;
  PackageHeader header = PackageHeader::WithMagic();
  // What passes the rules but will not come out as the user meant it.
  std::vector<std::string> problems;
  // Lines of the file that are not read at all (a second section, a key
  // past the last item, a comment that is no UTF-8 in a UTF-8 file).
  std::vector<std::string> warnings;
};

// Reads and tests the settings file and prints the echo. A failure at the
// first broken rule, its words naming key and rule ("RUNVERS 1715 is out of
// range 1600-1714"; the COMMENTS line, printed first, stays printed). A file
// without a byte-order mark that is UTF-8 is read as UTF-8, with one line
// first that says so.
[[nodiscard]] Result<SettingsRead> ReadSettings(std::string_view path, Console& console);

// Why Windows cannot make the output folder (TITLESTR) or the package
// (FILENAME) under the names given: a device name (CON, NUL.PAK), a trailing
// dot or blank. One sentence a name; empty where it can. The reader warns of
// each on every system, since a package is often made on Windows; a run on
// Windows stops at them before it makes anything.
std::vector<std::string> NamesWindowsCannotMake(std::string_view title, std::string_view file_name);

// The rule that keeps paths from the settings inside the game folder (names
// stay inside the output folder by IsSafeOutputName).
bool IsSafeItemPath(std::string_view path);

}  // namespace keldor
