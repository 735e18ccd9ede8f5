#include "settings/settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>

#include "base/ascii_case.h"
#include "base/file_names.h"
#include "base/shift_jis.h"
#include "package/package_format.h"
#include "settings/settings_keys.h"
#include "settings/settings_lines.h"
#include "settings/settings_source.h"

namespace keldor {

namespace keys = settings_keys;

namespace {

constexpr char kReadAsUtf8Line[] =
    "  The settings file is UTF-8 without a byte-order mark: it is read as UTF-8 and converted to Shift-JIS\n";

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

// A value longer than its buffer, as the reader met it: the key, the value
// as written and how many bytes of it are kept.
struct CutValue {
  std::string key;
  std::string whole;
  size_t kept;
};

// A value cut to its buffer is read as another one: a FILE_nn may then name
// another file of the game, and that one is packed. The cut stays (a
// settings file means what the profile functions read), but never unsaid;
// it names the line, since a key may stand more than once. A cut COMMENTS
// changes the echo alone.
void NoteCutValues(const std::vector<CutValue>& cuts, const std::map<std::string, size_t>& key_lines,
                   SettingsRead& read) {
  for (const CutValue& cut : cuts) {
    const bool inside_character = CutsCharacter(cut.whole, cut.kept);
    if (cut.key == keys::kTitle.name && inside_character) {
      // Said so since before the cut of a title was counted: half a character
      // stands in the folder name and the header.
      read.problems.push_back(FormatText("TITLESTR is cut to %zu bytes inside a double-byte character", cut.kept));
      continue;
    }
    const auto line = key_lines.find(UpperAsciiCopy(cut.key));
    std::string note = line == key_lines.end() ? std::string() : FormatText("line %zu: ", line->second);
    note += FormatText("%s is %zu bytes: read as its first %zu%s", cut.key.c_str(), cut.whole.size(), cut.kept,
                       inside_character ? ", and the cut falls inside a double-byte character" : "");
    (cut.key == keys::kComments.name ? read.warnings : read.problems).push_back(std::move(note));
  }
}

// Windows opens a device for such a name, or drops its trailing dot or
// blank, so the folder or the package could not be made there.
std::optional<std::string> WindowsNameFault(const char* key, const char* made, std::string_view name) {
  const std::string shown(name);
  if (IsWindowsDeviceName(name)) {
    return FormatText("%s '%s' is the name of a device on Windows, so no %s can have it there", key, shown.c_str(),
                      made);
  }
  if (EndsWithDotOrBlank(name)) {
    return FormatText("%s '%s' ends with a %s, which Windows drops, so the %s would be named otherwise there", key,
                      shown.c_str(), name.back() == '.' ? "dot" : "blank", made);
  }
  return std::nullopt;
}

// The item list ends at the first empty kind; a kind set after that gap is
// never read, which is rarely what the writer of the file meant.
template <typename ReadText>
void NoteGapInItems(const ReadText& text, size_t first_empty, SettingsRead& read) {
  for (size_t i = first_empty + 1; i < kMaxItems; ++i) {
    if (!text(keys::kType.At(i), keys::kType.buffer).empty()) {
      read.problems.push_back(
          FormatText("TYPE_%02zu is empty, so the list ends there: TYPE_%02zu and after are not read", first_empty, i));
      return;
    }
  }
}

// Why RUNVERS is refused when it is written in the echo's form: its number,
// and what to write instead.
std::optional<std::string> EchoFormReason(const std::string& written) {
  const std::optional<int> echoed = RunversOfRunVerText(written);
  if (!echoed) return std::nullopt;
  const std::string advice = IsValidRunvers(static_cast<int16_t>(*echoed))
                                 ? ": write RUNVERS=" + std::to_string(*echoed)
                                 : ", out of range " + RunversRange("-");
  return FormatText("RUNVERS %s is written as the echo shows it (RunVer:%s); its number is %d", written.c_str(),
                    written.c_str(), *echoed) +
         advice;
}

}  // namespace

std::vector<std::string> NamesWindowsCannotMake(std::string_view title, std::string_view file_name) {
  std::vector<std::string> faults;
  if (auto fault = WindowsNameFault(keys::kTitle.name, "folder", title)) faults.push_back(std::move(*fault));
  if (auto fault = WindowsNameFault(keys::kFileName.name, "file", file_name)) faults.push_back(std::move(*fault));
  return faults;
}

bool IsSafeItemPath(std::string_view path) {
  if (path.empty()) return true;
  if (path.front() == '\\' || path.front() == '/') return false;
  if (path.size() >= 2 && path[1] == ':') return false;  // C:DATA or C:\DATA
  auto components = SplitPathComponents(path);
  return std::none_of(components.begin(), components.end(), [](std::string_view c) { return c == ".."; });
}

namespace {

// Every value of the file the rules look at, read and nothing tested: the
// keys as the settings reader takes them, cut to their buffers.
struct WrittenSettings {
  std::string comments;
  std::string title;  // at most 31 bytes
  std::string file_name;
  std::array<uint32_t, std::size(keys::kNumberKeys)> numbers{};  // modulo 2^32
  std::string runvers_text;
  std::string grdat;
  std::vector<ConversionItem> items;  // up to the first empty TYPE_nn, files as written
  std::array<std::string, kColKeySlots> colkeys;
  bool has_section = false;
  std::vector<CutValue> cuts;  // the values read above that were longer than their buffers
};

// Parse: the values, from the text read once.
WrittenSettings ParseSettings(const SettingsSource& source) {
  WrittenSettings written;
  // Each value whole, then cut to its buffer as the profile functions cut it.
  auto text = [&source, &written](const std::string& key, size_t buffer) {
    std::string value = source.Text(key, SIZE_MAX);
    if (value.size() < buffer) return value;
    std::string kept = value.substr(0, buffer - 1);
    written.cuts.push_back({key, std::move(value), buffer - 1});
    return kept;
  };
  auto read = [&text](const keys::TextKey& key) { return text(key.name, key.buffer); };
  written.has_section = source.has_section();
  written.comments = read(keys::kComments);
  written.title = read(keys::kTitle);
  written.file_name = read(keys::kFileName);
  for (size_t i = 0; i < std::size(keys::kNumberKeys); ++i)
    written.numbers[i] = source.Number(keys::kNumberKeys[i].name);
  written.runvers_text = source.Text(keys::kRunversText.name, keys::kRunversText.buffer);  // only to name it
  written.grdat = read(keys::kGrdat);
  for (size_t i = 0; i < kMaxItems; ++i) {
    ConversionItem item{text(keys::kType.At(i), keys::kType.buffer), {}};
    if (item.kind.empty()) break;
    item.file = text(keys::kFile.At(i), keys::kFile.buffer);
    written.items.push_back(std::move(item));
  }
  for (size_t i = 0; i < kColKeySlots; ++i) {
    written.colkeys[i] = text(keys::kColKey.At(i), keys::kColKey.buffer);
    if (written.colkeys[i].empty()) break;
  }
  return written;
}

// Check: the rules in their order; fills the settings and the header's
// fields as far as it gets. A failure at the first broken rule.
Result<Done> CheckSettings(const WrittenSettings& written, const SettingsSource& source, SettingsRead& read) {
  ConversionSettings& settings = read.settings;
  PackageHeader& header = read.header;
  auto fail = [](std::string reason) { return Failure{std::move(reason)}; };
  header.TITLESTR.fill(0);
  std::memcpy(header.TITLESTR.data(), written.title.data(), written.title.size());
  if (written.title.empty()) {
    return fail(written.has_section ? std::string(keys::kTitle.name) + " is missing or empty"
                                    : std::string("the file has no section [") + keys::kSection + "]");
  }
  if (!IsSafeOutputName(written.title)) return fail(UnsafeNameReason(keys::kTitle.name, written.title));

  settings.FILENAME = written.file_name;
  if (settings.FILENAME.empty()) return fail(std::string(keys::kFileName.name) + " is missing or empty");
  if (!IsSafeOutputName(settings.FILENAME)) return fail(UnsafeNameReason(keys::kFileName.name, settings.FILENAME));
  if (EqualsIgnoringAsciiCase(settings.FILENAME, kTempStoreName)) {
    return fail(std::string(keys::kFileName.name) + " " + settings.FILENAME + " is the name of the temporary store");
  }
  if (EqualsIgnoringAsciiCase(settings.FILENAME, kFolderLockName)) {
    return fail(std::string(keys::kFileName.name) + " " + settings.FILENAME +
                " is the name of the file that keeps a second conversion out of the folder");
  }
  for (std::string& fault : NamesWindowsCannotMake(written.title, settings.FILENAME)) {
    read.warnings.push_back(std::move(fault));
  }

  for (size_t i = 0; i < std::size(keys::kNumberKeys); ++i) {
    const keys::NumberKey& key = keys::kNumberKeys[i];
    // A number keeps its low 16 bits, as a signed value.
    const int16_t value = static_cast<int16_t>(static_cast<uint16_t>(written.numbers[i]));
    header.*key.field = value;
    if (!key.valid(value)) {
      if (&key == &keys::kRunvers) {
        if (std::optional<std::string> reason = EchoFormReason(written.runvers_text)) return fail(*reason);
      }
      return fail(key.Reason(value));
    }
    if (&key == &keys::kRunvers) header.CmpVer = kCmpVer;  // no key of its own
  }

  settings.GRDAT = written.grdat;
  UpperAscii(settings.GRDAT);

  settings.items.clear();
  for (size_t i = 0; i < written.items.size(); ++i) {
    const ConversionItem& item = written.items[i];
    const std::string file_key = keys::kFile.At(i);
    if (item.file.empty()) {
      return fail(FormatText("%s is empty but TYPE_%02zu is %s", file_key.c_str(), i, item.kind.c_str()));
    }
    if (!IsSafeItemPath(item.file)) return fail(UnsafeItemPathReason(file_key, item.file));
    settings.items.push_back(item);
  }
  if (written.items.size() < kMaxItems) {
    auto text = [&source](const std::string& key, size_t buffer) { return source.Text(key, buffer); };
    NoteGapInItems(text, written.items.size(), read);
  }
  settings.COLKEY = written.colkeys;
  return Done{};
}

// Echo: the lines that show the settings as read.
void EchoSettings(Console& console, const std::string& title, const ConversionSettings& settings,
                  const PackageHeader& header) {
  console.Write("\n");
  console.Write(FormatText("  %s / %s\n", title.c_str(), settings.FILENAME.c_str()));
  console.Write("  " + VersionLine(header) + "\n");
  console.Write("\n");
}

}  // namespace

Result<SettingsRead> ReadSettings(std::string_view path, Console& console) {
  const SettingsSource source{std::string(path)};
  if (source.looks_like_utf8()) console.Write(kReadAsUtf8Line);
  if (!source.error().empty()) return Failure{source.error()};
  SettingsRead read;
  for (size_t line : source.comments_not_utf8()) {
    read.warnings.push_back(FormatText("line %zu is a comment with bytes that are no UTF-8; it is passed over", line));
  }
  SettingsLineCheck lines = CheckSettingsLines(source.text());
  for (SettingsLineNote& note : lines.notes) {
    (note.value_differs ? read.problems : read.warnings).push_back(std::move(note.text));
  }

  const WrittenSettings written = ParseSettings(source);
  // Said before any rule is tested, so it stands even when one is broken.
  if (!written.comments.empty()) console.Write(FormatText("\n Comments : %s\n", written.comments.c_str()));
  NoteCutValues(written.cuts, lines.key_lines, read);
  if (Result<Done> checked = CheckSettings(written, source, read); !checked) return checked.why();
  EchoSettings(console, written.title, read.settings, read.header);
  return read;
}

}  // namespace keldor
