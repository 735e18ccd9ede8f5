/*
 * Builds the text of a settings file in memory, line by line, and hands it back as one string
 * without touching the disk. The header and fixed settings come first, then the numbered items,
 * then what was left out, as comments.
 */
#include "init/settings_writer.h"

#include "platform/console.h"

namespace keldor {

namespace {

class Lines {
 public:
  // Every line ends in CR LF, whatever the platform; callers pass it without a line end.
  void Add(const std::string& line) { text_ += line + "\r\n"; }
  void Comment(const std::string& line) { Add("; " + line); }
  // Moves the text out, so it is called once, after the last line.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

void WritePictureModes(Lines& lines) {
  lines.Comment("GRDAT and COLKEY_nn cannot be told from the files. Fill them in when a picture needs it:");
  lines.Comment("GRDAT names the one picture (file or member name with its extension, any case)");
  lines.Comment("  whose background, the colour of its top-left pixel, is made transparent,");
  lines.Comment("  e.g. a sheet of icons or letters on a flat colour.");
  // Added without Comment, so no space follows the semicolon: taking away that one character makes
  // it a setting.
  lines.Add(";GRDAT=ICONS.PDT");
  lines.Comment("COLKEY_00 to COLKEY_15 name pictures reduced without averaging: each 2x2 block keeps");
  lines.Comment("  its first pixel, which keeps pixel art and dithering sharp. Write each name in upper");
  lines.Comment("  case with its extension; the list ends at the first empty one.");
  lines.Add(";COLKEY_00=LOGO.PDT");
}

void WriteItems(Lines& lines, const SettingsPlan& plan) {
  for (size_t i = 0; i < plan.items.size(); ++i) {
    const PlannedItem& item = plan.items[i];
    lines.Add("");
    lines.Comment(item.what);
    // TYPE and FILE share the item's index, from 00 without gaps: the fourth item gives TYPE_03
    // and FILE_03.
    lines.Add(FormatText("TYPE_%02zu=%s", i, item.kind.c_str()));
    lines.Add(FormatText("FILE_%02zu=%s", i, item.file.c_str()));
  }
}

// Each list gets its heading only when it has lines, so nothing is written when nothing was left
// out or shared.
void WriteLeftOut(Lines& lines, const SettingsPlan& plan) {
  if (!plan.windows_files.empty()) {
    lines.Add("");
    lines.Comment("Left out: Windows program files and documents, of no use on the handheld:");
    for (const std::string& path : plan.windows_files) lines.Comment("  " + path);
  }
  if (!plan.left_out.empty()) {
    lines.Add("");
    lines.Comment("Left out:");
    for (const std::string& line : plan.left_out) lines.Comment("  " + line);
  }
  if (!plan.warnings.empty()) {
    lines.Add("");
    lines.Comment("Entries that would share one name in the package:");
    for (const std::string& line : plan.warnings) lines.Comment("  " + line);
  }
}

}  // namespace

// The draft's plan must be set, as it is followed without a check. Reasons come without a full
// stop, which is added here.
std::string WriteSettingsText(const SettingsDraft& draft) {
  Lines lines;
  lines.Comment("KELDOR conversion settings for the game in");
  lines.Comment("  " + draft.game_folder);
  lines.Comment("written by keldor init on " + draft.date + ". Each item was chosen by what its files hold.");
  lines.Add("[KELDORSET]");
  lines.Comment("The package's title and the name of its folder: " + draft.title.reason + ".");
  lines.Add("TITLESTR=" + draft.title.value);
  lines.Comment("The package file: " + draft.file_name.reason + ".");
  lines.Add("FILENAME=" + draft.file_name.value);
  lines.Comment("Engine revision " + RevisionText(draft.revision.runvers) + ": " + draft.revision.reason + ".");
  lines.Add(FormatText("RUNVERS=%d", draft.revision.runvers));
  lines.Comment("Pictures in 16-bit colour (RGB565) with 8-bit masks.");
  lines.Add("GRPBITS=16");
  lines.Add("MSKBITS=8");
  WritePictureModes(lines);
  WriteItems(lines, *draft.plan);
  WriteLeftOut(lines, *draft.plan);
  return lines.Take();
}

}  // namespace keldor
