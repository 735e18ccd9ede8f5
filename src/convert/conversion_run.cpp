#include "convert/conversion_run.h"

#include "base/messages.h"
#include "gamedata/reader_context.h"
#include "package/package_builder.h"
#include "platform/files.h"
#include "convert/entry_tally.h"
#include "convert/kind_table.h"
#include "convert/problem_log.h"

namespace keldor {

namespace {

constexpr char kGameExeIni[] = "GAMEEXE.INI";

// The readers' console in a dry run: its own report says all that they would.
class SilentConsole final : public Console {
 public:
  void Write(std::string_view) override {}
};

// Why a step of the run failed, in English, just before the run's own error
// line: on the console indented like the warnings, and on standard error in a
// batch run. `native` text may hold a path as the system gives it.
void Explain(Console& console, const RunSetup& setup, const std::string& text, bool native) {
  const std::string line = "  " + text + "\n";
  native ? console.WriteNative(line) : console.Write(line);
  if (setup.diagnostics == nullptr) return;
  native ? setup.diagnostics->WriteNative("keldor: " + text + "\n")
         : setup.diagnostics->Write("keldor: " + text + "\n");
}

std::string Count(uint64_t count, const char* one, const char* many = nullptr) {
  return std::to_string(count) + " " + (count == 1 ? one : many != nullptr ? many : std::string(one) + "s");
}

std::string NothingYielded(const ConversionItem& item) {
  std::string text = "the item yields no entry";
  if (item.kind == "PDTD" && !IsPathSeparator(item.file.back()))
    text += ": a PDTD path names a folder and ends with '\\'";
  return text;
}

// Runs every item through its reader and returns how many were run.
size_t ConvertItems(Console& console, const std::vector<KindRow>& kinds, const ConversionSettings& settings,
                    const std::string& game_folder, const RunSetup& setup, EntryTally& tally, ProblemLog& problems) {
  for (size_t i = 0; i < settings.items.size(); ++i) {
    const ConversionItem& item = settings.items[i];
    const KindRow* row = nullptr;
    for (const KindRow& candidate : kinds) {
      if (candidate.kind == item.kind) {
        row = &candidate;
        break;
      }
    }
    // The list ends at the first item whose kind is in no row.
    if (row == nullptr) {
      if (!item.kind.empty()) {
        problems.SetPrefix(setup.dry_run ? "  Problem: " : "keldor: settings: ");
        problems.Report(
            FormatText("TYPE_%02zu '%s' is no kind (NORM, NORD, PACL, PDTD, PDTF or CGMF): it and the items "
                       "after it are left out",
                       i, item.kind.c_str()));
      }
      return i;
    }
    if (setup.dry_run) {
      console.Write(FormatText("  Item %02zu %s '%s'\n", i, item.kind.c_str(), item.file.c_str()));
      problems.SetPrefix("    Problem: ");
    } else {
      // The game folder is in the system's form, the settings' part in Shift-JIS.
      console.Write("Converting ");
      console.WriteNative(game_folder);
      console.Write(FormatText("%s (%s)\n", item.file.c_str(), item.kind.c_str()));
      problems.SetPrefix(FormatText("keldor: item %02zu (%s '%s'): ", i, item.kind.c_str(), item.file.c_str()));
    }
    tally.StartItem();
    const size_t problems_before = problems.count();
    row->read(game_folder + item.file);
    // An empty item whose reader said why needs no second line.
    if (tally.item_entries() == 0 && problems.count() == problems_before) problems.Report(NothingYielded(item));
    if (setup.dry_run) {
      console.Write("    " + Count(tally.item_entries(), "entry", "entries") + ", " +
                    Count(tally.item_bytes(), "byte") + "\n");
    } else {
      console.Write("\n");
    }
  }
  return settings.items.size();
}

void ShowDryRunSummary(Console& console, const RunSummary& made) {
  console.WriteNative("  The package would be '" + made.package_path + "'\n");
  console.Write("  Dry run: " + Count(made.items, "item") + ", " + Count(made.entries, "entry", "entries") + ", " +
                Count(made.bytes_in, "byte") + ", " + Count(made.problems, "problem") + "; nothing was written\n");
}

// The builder could not start: either the output folder is not there, or the
// temporary store could not be made in it.
std::string WhyNotOpened(const std::string& output_folder, const std::string& folder_error,
                         const std::string& open_error) {
  if (!AbsoluteFolderPath(output_folder)) {
    return "the output folder '" + output_folder + "' cannot be made: " + folder_error;
  }
  return std::string(kTempStoreName) + " cannot be made in '" + output_folder + "': " + open_error;
}

}  // namespace

RunResult ConvertGame(Console& console, UserInterface& ui, const RunSetup& setup, RunSummary* summary) {
  RunSummary unused;
  RunSummary& made = summary != nullptr ? *summary : unused;
  // A dry run reports on its own page; a batch run on standard error.
  ProblemLog problems(setup.dry_run ? &console : setup.diagnostics);

  console.Write(messages::kTitleLine);
  console.Write(FormatText(messages::kVersionFormat, messages::kVersion));
  PackageHeader header = PackageHeader::WithMagic();

  if (setup.show_prompts && !setup.settings_answered) console.Write(messages::kChooseSettingsPrompt);
  auto settings_path = ui.ChooseSettingsFile();
  if (!settings_path) {
    console.Write(messages::kCancelled);
    return RunResult::kFailed;
  }
  ConversionSettings settings;
  SettingsDiagnosis diagnosis;
  if (!ReadSettings(*settings_path, settings, header, console, &diagnosis)) {
    Explain(console, setup, diagnosis.reason, false);
    console.Write(messages::kSettingsError);
    return RunResult::kFailed;
  }
  problems.SetPrefix(setup.dry_run ? "  Problem: " : "keldor: settings: ");
  for (const std::string& problem : diagnosis.problems) problems.Report(problem);
  const std::string title = header.title();

  if (setup.show_prompts && !setup.folder_answered) {
    console.Write(FormatText(messages::kChooseFolderPromptFormat, title.c_str()));
  }
  auto game_folder = ui.ChooseGameFolder();
  if (!game_folder) {
    console.Write(messages::kCancelled);
    return RunResult::kFailed;
  }
  if (!OpenInputFile(*game_folder + kGameExeIni)) {
    Explain(console, setup, std::string(kGameExeIni) + " is not in '" + *game_folder + "'", true);
    console.Write(messages::kNotInstalled);
    return RunResult::kFailed;
  }

  const std::string output_folder = setup.output_base + NativeName(title);
  made.package_path = output_folder + kPathSeparator + NativeName(settings.FILENAME);
  if (setup.dry_run) {
    SilentConsole quiet;
    EntryTally tally(nullptr, problems, &console);
    ReaderContext context{quiet, tally, &problems};
    made.items =
        ConvertItems(console, MakeKindTable(context, settings), settings, *game_folder, setup, tally, problems);
    made.entries = tally.entries();
    made.bytes_in = tally.bytes();
    made.problems = problems.count();
    ShowDryRunSummary(console, made);
    return RunResult::kPackageWritten;
  }

  // A folder that exists already is used as it is; one that cannot be made
  // shows up when the package is opened in it.
  const bool folder_made = CreateFolder(output_folder);
  const std::string folder_error = folder_made ? std::string() : LastSystemError();
  PackageBuilder package(console);
  package.SetObserver(setup.observer);
  if (!package.Open(output_folder + kPathSeparator)) {
    Explain(console, setup, WhyNotOpened(output_folder, folder_error, LastSystemError()), true);
    console.Write(messages::kCreateFailed);
    return RunResult::kFailed;
  }

  EntryTally tally(&package, problems, nullptr);
  ReaderContext context{console, tally, &problems};
  made.items = ConvertItems(console, MakeKindTable(context, settings), settings, *game_folder, setup, tally, problems);
  made.entries = tally.entries();
  made.bytes_in = tally.bytes();
  made.problems = problems.count();

  if (!package.Finish(made.package_path, header)) {
    Explain(console, setup, "the package '" + made.package_path + "' cannot be written", true);
    console.Write(messages::kCreateFailed);
    return RunResult::kFailed;
  }
  console.Write(FormatText(messages::kFinishedFormat, settings.FILENAME.c_str()));
  if (setup.show_prompts) console.WriteNative("  Package: " + made.package_path + "\n");
  return RunResult::kPackageWritten;
}

int WaitForKey(Console& console, UserInterface& ui, bool show_prompt) {
  if (show_prompt) console.Write(messages::kPressAnyKey);
  int key = 0;
  while (key == 0) key = ui.ReadConsoleKey();
  return key;
}

int RunConversion(Console& console, UserInterface& ui) {
  ConvertGame(console, ui, RunSetup{InteractiveOutputBase(), true});
  return WaitForKey(console, ui);
}

}  // namespace keldor
