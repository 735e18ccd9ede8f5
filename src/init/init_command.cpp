/*
 * Turns a game folder into a settings file: the command checks the folder, its GAMEEXE.INI and the
 * output path, then has the folder surveyed and the items planned, and chooses title, file name
 * and engine revision. The choices gather in one draft, from which the file's text, the console
 * lines and the caller's report are each made, so the three agree. The checks that can refuse the
 * request come before the survey, and writing the file is the last step that can fail.
 */
#include "init/init_command.h"

#include <ctime>
#include <optional>
#include <span>
#include <vector>

#include "base/exit_codes.h"
#include "base/shift_jis.h"
#include "gamedata/game_folders.h"
#include "init/engine_revisions.h"
#include "init/game_identity.h"
#include "init/game_survey.h"
#include "init/settings_plan.h"
#include "package/package_format.h"
#include "platform/chosen_paths.h"
#include "platform/file_handles.h"
#include "platform/folder_listing.h"
#include "platform/game_paths.h"
#include "platform/path_kind.h"
#include "settings/settings_writer.h"

namespace keldor {

namespace {

// The last component of an absolute folder path that ends with a separator,
// split by whole characters: the second byte of ソ or 表 is no separator.
std::string FolderName(const std::string& folder) {
  const std::vector<std::string_view> parts = SplitPathComponents(folder);
  // Copied out, because the parts are views into the path. A path without components gives an
  // empty name, for which the command puts "game" in the output's name.
  return parts.empty() ? std::string() : std::string(parts.back());
}

std::string Today() {
  std::time_t now = std::time(nullptr);
  // Room for the ten characters of YYYY-MM-DD and the closing zero. When std::localtime gives null
  // the text stays empty, and so does the date.
  char text[16] = "";
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%Y-%m-%d", local);
  return text;
}

// None when the game folder holds no GAMEEXE.INI; a failure when it holds
// one that cannot be read whole (half of it would give half an identity).
std::optional<Result<std::string>> ReadGameIni(const std::string& game_folder) {
  Result<InputFile> file = OpenInputFile(game_folder + kGameExeIni);
  if (!file) return std::nullopt;
  return ReadWholeText(*file);
}

// The settings file written whole, or the system's reason why not.
Result<Done> WriteTextFile(const std::string& path, const std::string& text) {
  Result<OutputFile> file = OpenOutputFile(path);
  if (!file) return file.why();
  if (Result<Done> written = file->Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
      !written) {
    return written;
  }
  // Closing can fail as well, so its result is the function's result: success is reported only
  // after the file has closed without an error.
  return file->Close();
}

// Names and sizes of the files in the game folder itself, which the survey lists first; files in
// sub-folders have no say in the choice of the engine revision. A survey without folders gives an
// empty list, since front() needs at least one.
std::vector<TopLevelFile> TopLevelFiles(const GameSurvey& survey) {
  std::vector<TopLevelFile> files;
  if (survey.folders.empty()) return files;
  for (const SurveyedFile& file : survey.folders.front().files) files.push_back({file.name, file.size});
  return files;
}

// What init chose, with its reasons: the console report and the settings
// file are both made from it.
struct SettingsDraft {
  std::string game_folder;  // CP932 form, for the header comment
  std::string date;         // YYYY-MM-DD
  ChosenName title;
  ChosenName file_name;
  RevisionChoice revision;
  // Not owned: it points at the plan in RunInitCommand, which must outlive the draft. FileDraftOf,
  // Report and ReportOf follow it without a null check, so it has to be set before any of them is
  // called.
  const SettingsPlan* plan = nullptr;
};

SettingsFileDraft FileDraftOf(const SettingsDraft& draft) {
  SettingsFileDraft file;
  file.game_folder = draft.game_folder;
  file.date = draft.date;
  file.title = {draft.title.value, draft.title.reason};
  file.file_name = {draft.file_name.value, draft.file_name.reason};
  file.runvers = draft.revision.runvers;
  file.runvers_comment = "Engine revision " + RunVerText(draft.revision.runvers) + ": " + draft.revision.reason;
  // An item's `why` is not handed on here; it goes to the console and to InitReport.
  for (const PlannedItem& item : draft.plan->items) file.items.push_back({item.kind, item.file, item.what});
  file.windows_files = draft.plan->windows_files;
  file.left_out = draft.plan->left_out;
  file.shared_names = draft.plan->warnings;
  file.problems = draft.plan->problems;
  return file;
}

void Report(Console& out, const SettingsDraft& draft) {
  const SettingsPlan& plan = *draft.plan;
  out.Write("Game folder: " + draft.game_folder + "\n");
  out.Write("TITLESTR=" + draft.title.value + "  (" + draft.title.reason + ")\n");
  out.Write("FILENAME=" + draft.file_name.value + "  (" + draft.file_name.reason + ")\n");
  out.Write(FormatText("RUNVERS=%d  (%s: %s)\n", draft.revision.runvers, RunVerText(draft.revision.runvers).c_str(),
                       draft.revision.reason.c_str()));
  // The index counts from 0 over the planned items in their order, padded to two digits, so the
  // fourth item shows as "Item 03".
  for (size_t i = 0; i < plan.items.size(); ++i) {
    const PlannedItem& item = plan.items[i];
    out.Write(FormatText("Item %02zu %s %s: %s (%s)\n", i, item.kind.c_str(), item.file.c_str(), item.what.c_str(),
                         item.why.c_str()));
  }
  if (!plan.windows_files.empty()) {
    std::string names;
    for (const std::string& path : plan.windows_files) names += (names.empty() ? "" : ", ") + path;
    out.Write("Left out, as Windows programs and documents of no use on the handheld: " + names + "\n");
  }
  // ReportOf gathers its warnings in this same order, left out, shared names, problems, and with
  // the same words after the prefix. A change here needs the same change there.
  for (const std::string& line : plan.left_out) out.Write("  Warning: left out " + line + "\n");
  for (const std::string& line : plan.warnings) out.Write("  Warning: " + line + "\n");
  for (const std::string& line : plan.problems) out.Write("  Warning: " + line + "\n");
}

// Copies everything out of the draft and its plan, so the caller may keep the report after the
// command's own survey and plan are gone.
InitReport ReportOf(const SettingsDraft& draft) {
  const SettingsPlan& plan = *draft.plan;
  InitReport report;
  report.game_folder = draft.game_folder;
  report.title = draft.title.value;
  report.title_reason = draft.title.reason;
  report.file_name = draft.file_name.value;
  report.file_name_reason = draft.file_name.reason;
  report.runvers = draft.revision.runvers;
  report.runvers_reason = RunVerText(draft.revision.runvers) + ": " + draft.revision.reason;
  report.items = plan.items;
  report.windows_files = plan.windows_files;
  for (const std::string& line : plan.left_out) report.warnings.push_back("left out " + line);
  for (const std::string& line : plan.warnings) report.warnings.push_back(line);
  for (const std::string& line : plan.problems) report.warnings.push_back(line);
  return report;
}

}  // namespace

int RunInitCommand(const InitRequest& request, Console& out, InitReport* report) {
  std::optional<std::string> game_folder = AbsoluteFolderPath(request.game_dir);
  if (!game_folder) {
    WriteError("keldor init: game folder '" + request.game_dir + "' does not exist or is not a folder\n");
    return kExitUsage;
  }
  std::optional<Result<std::string>> read_ini = ReadGameIni(*game_folder);
  // Two tests in one: the optional says whether there was a file to read, the Result inside it
  // whether the reading worked. Only a file that was opened and then failed to read ends here; an
  // absent one is told below.
  if (read_ini && !*read_ini) {
    WriteError("keldor init: the GAMEEXE.INI in '" + *game_folder + "' cannot be read: " + read_ini->error() + "\n");
    return kExitFailure;
  }
  const std::optional<std::string> ini = read_ini ? std::optional<std::string>(**read_ini) : std::nullopt;
  if (!ini) {
    WriteError("keldor init: '" + *game_folder +
               "' holds no GAMEEXE.INI, so it is no installed AVG32 game; "
               "give the folder in which the game's GAMEEXE.INI lies\n");
    return kExitFailure;
  }
  const std::string folder_name = FolderName(*game_folder);
  // Without -o the file is named after the game folder and lands in the current folder: a game
  // folder ending in "SNOW" gives "SNOW.kcf", and one without a name gives "game.kcf". This takes
  // the name as the path has it, not its CP932 form, because it is opened as a file.
  const std::string output =
      request.output.empty() ? (folder_name.empty() ? "game" : folder_name) + ".kcf" : request.output;
  // Asked without opening: a named pipe would hold init up for ever, and a
  // file that may be written but not read would pass as not there.
  const Result<PathKind> there = PathKindOf(output);
  if (!there) {
    WriteError("keldor init: cannot tell whether '" + output + "' exists: " + there.error() + "\n");
    return kExitFailure;
  }
  // A folder, pipe or other thing that is no file is refused here even with --force. A broken link
  // passes, but counts as existing in the next test.
  if (*there != PathKind::kNothing && *there != PathKind::kFile && *there != PathKind::kBrokenLink) {
    WriteError("keldor init: '" + output + "' is " + std::string(PathKindWords(*there)) +
               ", not a file; give -o the name of a settings file\n");
    return kExitFailure;
  }
  // Anything still there, a broken link included, needs --force before it is written over.
  if (!request.force && *there != PathKind::kNothing) {
    WriteError("keldor init: '" + output + "' exists already; give --force to replace it, or -o another name\n");
    return kExitFailure;
  }

  const GameSurvey survey = SurveyGameFolder(*game_folder);
  const SettingsPlan plan = PlanSettingsItems(survey, *game_folder);
  // The CP932 form is for texts and for the chosen names; opening files goes on with the path as
  // it was resolved.
  const std::string cp932_folder_name = Cp932FormOf(folder_name);
  SettingsDraft draft;
  // The shown folder replaces the path in the texts only. The survey and the plan above have
  // already read from the real one.
  draft.game_folder = Cp932FormOf(request.shown_folder.empty() ? *game_folder : request.shown_folder);
  draft.date = Today();
  draft.title = ChooseTitle(GameIniValue(*ini, "CAPTION"), cp932_folder_name);
  // Used twice: for the package's file name and, together with the top-level files, for the engine
  // revision.
  const std::optional<std::string> regname = GameIniValue(*ini, "REGNAME");
  draft.file_name = ChoosePackageFileName(regname, cp932_folder_name);
  draft.revision = ChooseEngineRevision(regname, TopLevelFiles(survey));
  draft.plan = &plan;
  const std::string text = WriteSettingsText(FileDraftOf(draft));

  // Console lines and report come before the write, so the user and the caller have the choices
  // even when the write then fails and the command returns kExitFailure.
  Report(out, draft);
  if (report != nullptr) *report = ReportOf(draft);
  if (Result<Done> written = WriteTextFile(output, text); !written) {
    WriteError("keldor init: cannot write '" + output + "': " + written.error() + "\n");
    return kExitFailure;
  }
  // When no absolute path can be made, the output is named as it was given.
  out.Write("Wrote " + Cp932FormOf(AbsoluteFilePath(output).value_or(output)) + "\n");
  return kExitOk;
}

}  // namespace keldor
