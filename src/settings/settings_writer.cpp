/*
 * Builds the whole settings text in memory from a filled draft and returns it as one string.
 * WriteSettingsText fixes the layout, and the helpers append to the one Lines buffer it hands
 * them, so the order of calls is the order in the text. Draft strings go in unchanged: they must
 * already be Shift-JIS and hold no line break, or the rest would start a line of its own.
 */
#include "settings/settings_writer.h"

#include "base/text_format.h"
#include "settings/settings_keys.h"

namespace keldor {

namespace keys = settings_keys;

namespace {

class Lines {
 public:
  // The line end is added here, so callers pass text without one, and Add("") gives a blank line.
  void Add(const std::string& line) { text_ += line + "\r\n"; }
  void Comment(const std::string& line) { Add("; " + line); }
  // Moves the buffer out instead of copying it, so call it last.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

void WritePictureModes(Lines& lines) {
  lines.Comment("GRDAT and COLKEY_nn cannot be told from the files. Fill them in when a picture needs it:");
  lines.Comment("GRDAT names the one picture (file or member name with its extension, any case)");
  lines.Comment("  whose background, the colour of its top-left pixel, is made transparent,");
  lines.Comment("  e.g. a sheet of icons or letters on a flat colour.");
  // Goes through Add with a bare semicolon: deleting that one character turns the example into a
  // live key.
  lines.Add(std::string(";") + keys::kGrdat.name + "=ICONS.PDT");
  lines.Comment("COLKEY_00 to COLKEY_15 name pictures reduced without averaging: each 2x2 block keeps");
  lines.Comment("  its first pixel, which keeps pixel art and dithering sharp. Write each name in upper");
  lines.Comment("  case with its extension; the list ends at the first empty one.");
  lines.Add(";" + keys::kColKey.At(0) + "=LOGO.PDT");
}

void WriteItems(Lines& lines, const SettingsFileDraft& draft) {
  for (size_t i = 0; i < draft.items.size(); ++i) {
    const SettingsFileDraft::Item& item = draft.items[i];
    lines.Add("");
    lines.Comment(item.what);
    // Both keys take the same index, which ties a kind to its file: the third item, i = 2, gets
    // kType.At(2) and kFile.At(2).
    lines.Add(keys::kType.At(i) + "=" + item.kind);
    lines.Add(keys::kFile.At(i) + "=" + item.file);
  }
}

// A heading comment and one indented comment line each, after a blank line;
// nothing when there is nothing to list.
void WriteCommentList(Lines& lines, const std::string& heading, const std::vector<std::string>& list) {
  if (list.empty()) return;
  lines.Add("");
  lines.Comment(heading);
  for (const std::string& line : list) lines.Comment("  " + line);
}

// Writes comments only, so these lists never change what the reader takes.
void WriteLeftOut(Lines& lines, const SettingsFileDraft& plan) {
  WriteCommentList(lines,
                   "Left out: Windows program files and documents, of no use on the handheld:", plan.windows_files);
  WriteCommentList(lines, "Left out:", plan.left_out);
  WriteCommentList(lines, "Entries that would share one name in the package:", plan.shared_names);
  WriteCommentList(lines, "What a dry run of these items met:", plan.problems);
}

}  // namespace

std::string WriteSettingsText(const SettingsFileDraft& draft) {
  Lines lines;
  lines.Comment("KELDOR conversion settings for the game in");
  lines.Comment("  " + draft.game_folder);
  lines.Comment("written by keldor init on " + draft.date + ". Each item was chosen by what its files hold.");
  // Keys are looked up under this section, so it must precede the first of them.
  lines.Add(std::string("[") + keys::kSection + "]");
  // The reason ends the sentence, and its full stop is added here.
  lines.Comment("The package's title and the name of its folder: " + draft.title.reason + ".");
  lines.Add(std::string(keys::kTitle.name) + "=" + draft.title.value);
  lines.Comment("The package file: " + draft.file_name.reason + ".");
  lines.Add(std::string(keys::kFileName.name) + "=" + draft.file_name.value);
  lines.Comment(draft.runvers_comment + ".");
  lines.Add(FormatText("%s=%d", keys::kRunvers.name, draft.runvers));
  lines.Comment("Pictures in 16-bit colour (RGB565) with 8-bit masks.");
  lines.Add(FormatText("%s=16", keys::kGrpbits.name));
  lines.Add(FormatText("%s=8", keys::kMskbits.name));
  WritePictureModes(lines);
  WriteItems(lines, draft);
  WriteLeftOut(lines, draft);
  return lines.Take();
}

}  // namespace keldor
