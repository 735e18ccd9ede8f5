#include "settings/settings.h"

#include <algorithm>
#include <cstring>

#include "base/ascii_case.h"
#include "base/file_names.h"
#include "base/shift_jis.h"
#include "package/package_builder.h"
#include "settings/settings_source.h"

namespace keldor {

namespace {

constexpr char kLooksLikeUtf8Warning[] =
    "  The settings file looks like UTF-8: save it as Shift-JIS, or as UTF-8 with a byte-order mark\n";
constexpr size_t kTextBuffer = 260;
constexpr size_t kTitleBuffer = 32;
constexpr size_t kKindBuffer = 5;

std::string NumberedKey(const char* stem, size_t index) { return FormatText("%s_%02zu", stem, index); }

// Why IsSafeOutputName refused the name: the first byte that would leave the
// output folder.
std::string UnsafeNameReason(const char* key, std::string_view name) {
  if (name == "." || name == "..") {
    return FormatText("%s is '%s', which names no folder of its own", key, std::string(name).c_str());
  }
  const size_t at = FirstFolderEscape(name);
  if (at == std::string_view::npos) return FormatText("%s cannot be a file or folder name", key);
  const unsigned char byte = static_cast<unsigned char>(name[at]);
  if (byte == '\\' || byte == '/' || byte == ':') {
    return FormatText("%s contains '%c', which would leave the output folder", key, byte);
  }
  return FormatText("%s contains the control byte 0x%02X", key, byte);
}

std::string UnsafeItemPathReason(const std::string& key, std::string_view path) {
  if (path.front() == '\\' || path.front() == '/') {
    return key + " starts with a separator: it must be relative to the game folder";
  }
  if (path.size() >= 2 && path[1] == ':') return key + " names a drive: it must be relative to the game folder";
  return key + " contains '..'";
}

// A title longer than its 31 bytes is cut; a cut through a double-byte
// character leaves half a character in the folder name and the header.
void NoteCutTitle(std::string_view full_title, SettingsDiagnosis& diagnosis) {
  const size_t kept = kTitleBuffer - 1;
  if (full_title.size() <= kept) return;
  if (CutsCharacter(full_title, kept)) {
    diagnosis.problems.push_back(FormatText("TITLESTR is cut to %zu bytes inside a double-byte character", kept));
  }
}

// The item list ends at the first empty kind; a kind set after that gap is
// never read, which is rarely what the writer of the file meant.
template <typename ReadText>
void NoteGapInItems(const ReadText& text, size_t first_empty, SettingsDiagnosis& diagnosis) {
  for (size_t i = first_empty + 1; i < kMaxItems; ++i) {
    if (!text(NumberedKey("TYPE", i), kKindBuffer).empty()) {
      diagnosis.problems.push_back(
          FormatText("TYPE_%02zu is empty, so the list ends there: TYPE_%02zu and after are not read", first_empty, i));
      return;
    }
  }
}

}  // namespace

bool IsSafeItemPath(std::string_view path) {
  if (path.empty()) return true;
  if (path.front() == '\\' || path.front() == '/') return false;
  if (path.size() >= 2 && path[1] == ':') return false;  // C:DATA or C:\DATA
  auto components = SplitPathComponents(path);
  return std::none_of(components.begin(), components.end(), [](std::string_view c) { return c == ".."; });
}

bool ReadSettings(std::string_view path, ConversionSettings& settings, PackageHeader& header, Console& console,
                  SettingsDiagnosis* diagnosis) {
  SettingsDiagnosis unused;
  SettingsDiagnosis& told = diagnosis != nullptr ? *diagnosis : unused;
  auto fail = [&told](std::string reason) {
    told.reason = std::move(reason);
    return false;
  };

  const SettingsSource source{std::string(path)};
  if (source.looks_like_utf8()) console.Write(kLooksLikeUtf8Warning);
  if (!source.error().empty()) return fail(source.error());
  auto text = [&source](const std::string& key, size_t buffer) { return source.Text(key, buffer); };
  // A number keeps its low 16 bits, as a signed value.
  auto number = [&source](const char* key) { return static_cast<int16_t>(static_cast<uint16_t>(source.Number(key))); };

  std::string comments = text("COMMENTS", kTextBuffer);
  if (!comments.empty()) console.Write(FormatText("\n Comments : %s\n", comments.c_str()));

  std::string title = text("TITLESTR", kTitleBuffer);
  header.TITLESTR.fill(0);
  std::memcpy(header.TITLESTR.data(), title.data(), title.size());
  if (title.empty()) {
    return fail(source.has_section() ? "TITLESTR is missing or empty" : "the file has no section [KELDORSET]");
  }
  if (!IsSafeOutputName(title)) return fail(UnsafeNameReason("TITLESTR", title));
  if (diagnosis != nullptr) NoteCutTitle(text("TITLESTR", kTextBuffer), told);

  settings.FILENAME = text("FILENAME", kTextBuffer);
  if (settings.FILENAME.empty()) return fail("FILENAME is missing or empty");
  if (!IsSafeOutputName(settings.FILENAME)) return fail(UnsafeNameReason("FILENAME", settings.FILENAME));
  if (EqualsIgnoringAsciiCase(settings.FILENAME, kTempStoreName)) {
    return fail("FILENAME " + settings.FILENAME + " is the name of the temporary store");
  }

  header.RUNVERS = number("RUNVERS");
  if (!IsValidRunvers(header.RUNVERS)) {
    return fail(FormatText("RUNVERS %d is out of range 1600-1714", header.RUNVERS));
  }
  header.CmpVer = kCmpVer;
  header.GRPBITS = number("GRPBITS");
  if (!IsValidGrpbits(header.GRPBITS)) return fail(FormatText("GRPBITS %d is not 8 or 16", header.GRPBITS));
  header.MSKBITS = number("MSKBITS");
  if (!IsValidMskbits(header.MSKBITS)) {
    return fail(FormatText("MSKBITS %d is not 1, 2, 4 or 8", header.MSKBITS));
  }

  settings.GRDAT = text("GRDAT", kTextBuffer);
  UpperAscii(settings.GRDAT);

  settings.items.clear();
  for (size_t i = 0; i < kMaxItems; ++i) {
    ConversionItem item{text(NumberedKey("TYPE", i), kKindBuffer), {}};
    if (item.kind.empty()) {
      if (diagnosis != nullptr) NoteGapInItems(text, i, told);
      break;
    }
    const std::string file_key = NumberedKey("FILE", i);
    item.file = text(file_key, kTextBuffer);
    if (item.file.empty()) {
      return fail(FormatText("%s is empty but TYPE_%02zu is %s", file_key.c_str(), i, item.kind.c_str()));
    }
    if (!IsSafeItemPath(item.file)) return fail(UnsafeItemPathReason(file_key, item.file));
    settings.items.push_back(std::move(item));
  }

  settings.COLKEY.fill(std::string());
  for (size_t i = 0; i < kColKeySlots; ++i) {
    settings.COLKEY[i] = text(NumberedKey("COLKEY", i), kTextBuffer);
    if (settings.COLKEY[i].empty()) break;
  }

  console.Write("\n");
  console.Write(FormatText("  %s / %s\n", title.c_str(), settings.FILENAME.c_str()));
  console.Write("  " + VersionLine(header) + "\n");
  console.Write("\n");
  return true;
}

}  // namespace keldor
