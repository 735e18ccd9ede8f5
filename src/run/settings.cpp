/*
 * Reads a game's settings file into the conversion settings and the package header, testing values
 * as it goes. ReadSettings takes the keys in a fixed order and returns false at the first broken
 * rule; by then both outputs may be partly filled, so they count only after true. Names for the
 * output must pass IsSafeOutputName and item paths IsSafeItemPath.
 */
#include "run/settings.h"

#include <algorithm>
#include <cstring>

#include "package/upper_ascii.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace keldor {

namespace {

constexpr char kSection[] = "KELDORSET";
// The sizes count the terminating zero: 260 leaves 259 bytes of text, 32 leaves 31 and 5 leaves 4.
constexpr size_t kTextBuffer = 260;
constexpr size_t kTitleBuffer = 32;
constexpr size_t kKindBuffer = 5;

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  std::string upper_a(a), upper_b(b);
  UpperAscii(upper_a);
  UpperAscii(upper_b);
  return upper_a == upper_b;
}

// A number keeps its low 16 bits, as a signed value.
int16_t ReadNumber(const std::string& path, const char* key) {
  // 40000 becomes -25536 here and then fails the tests in ReadSettings.
  return static_cast<int16_t>(static_cast<uint16_t>(ReadProfileInt(kSection, key, path)));
}

// At least two digits: TYPE and 7 give TYPE_07.
std::string NumberedKey(const char* stem, size_t index) { return FormatText("%s_%02zu", stem, index); }

}  // namespace

// An empty name passes, so callers test for that themselves.
bool IsSafeOutputName(std::string_view name) {
  if (name == "." || name == "..") return false;
  // A trail byte of 0x5C is part of its character (ソ, 表, 能); a lead byte
  // without a valid trail byte is a byte of its own and hides nothing.
  for (size_t i = 0; i < name.size(); i += CharacterLength(name, i)) {
    if (CharacterLength(name, i) == 2) continue;
    unsigned char byte = static_cast<unsigned char>(name[i]);
    // Separators, a drive letter's colon and control bytes would leave the folder.
    if (byte < 0x20 || byte == 0x7F || byte == '\\' || byte == '/' || byte == ':') return false;
  }
  return true;
}

bool IsSafeItemPath(std::string_view path) {
  if (path.empty()) return true;
  if (path.front() == '\\' || path.front() == '/') return false;
  if (path.size() >= 2 && path[1] == ':') return false;  // C:DATA or C:\DATA
  auto components = SplitPathComponents(path);
  // Only a whole component counts: DATA\..\X is refused, A..B is not.
  return std::none_of(components.begin(), components.end(), [](std::string_view c) { return c == ".."; });
}

bool ReadSettings(const std::string& path, ConversionSettings& settings, PackageHeader& header, Console& console) {
  auto text = [&](const char* key, size_t buffer) { return ReadProfileString(kSection, key, buffer, path); };

  std::string comments = text("COMMENTS", kTextBuffer);
  if (!comments.empty()) console.Write(FormatText("\n Comments : %s\n", comments.c_str()));

  std::string title = text("TITLESTR", kTitleBuffer);
  // Zeros first, so no old bytes stay behind a shorter title; the copy relies on the title being
  // cut to its buffer.
  header.TITLESTR.fill(0);
  std::memcpy(header.TITLESTR.data(), title.data(), title.size());
  if (title.empty() || !IsSafeOutputName(title)) return false;

  settings.FILENAME = text("FILENAME", kTextBuffer);
  if (settings.FILENAME.empty() || !IsSafeOutputName(settings.FILENAME) ||
      EqualsIgnoringAsciiCase(settings.FILENAME, "tmp.dat")) {
    return false;
  }

  header.RUNVERS = ReadNumber(path, "RUNVERS");
  if (header.RUNVERS < 1600 || header.RUNVERS > 1714) return false;
  header.CmpVer = kCmpVer;
  header.GRPBITS = ReadNumber(path, "GRPBITS");
  if (header.GRPBITS != 8 && header.GRPBITS != 16) return false;
  header.MSKBITS = ReadNumber(path, "MSKBITS");
  if (header.MSKBITS != 1 && header.MSKBITS != 2 && header.MSKBITS != 4 && header.MSKBITS != 8) return false;

  settings.GRDAT = text("GRDAT", kTextBuffer);
  UpperAscii(settings.GRDAT);

  settings.items.clear();
  for (size_t i = 0; i < kMaxItems; ++i) {
    ConversionItem item{text(NumberedKey("TYPE", i).c_str(), kKindBuffer), {}};
    // With TYPE_03 empty, TYPE_04 is not looked at even if it is set.
    if (item.kind.empty()) break;
    item.file = text(NumberedKey("FILE", i).c_str(), kTextBuffer);
    if (item.file.empty() || !IsSafeItemPath(item.file)) return false;
    settings.items.push_back(std::move(item));
  }

  // Clears what an earlier read left, since the loop stops at the first empty slot.
  settings.COLKEY.fill(std::string());
  for (size_t i = 0; i < kColKeySlots; ++i) {
    settings.COLKEY[i] = text(NumberedKey("COLKEY", i).c_str(), kTextBuffer);
    if (settings.COLKEY[i].empty()) break;
  }

  // Reached once the rules above hold; the COMMENTS line is printed even when a later rule fails.
  console.Write("\n");
  console.Write(FormatText("  %s / %s\n", title.c_str(), settings.FILENAME.c_str()));
  console.Write("  " + VersionLine(header) + "\n");
  console.Write("\n");
  return true;
}

}  // namespace keldor
