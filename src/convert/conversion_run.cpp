#include "convert/conversion_run.h"

#include <set>

#include "base/messages.h"
#include "base/problem.h"
#include "convert/entry_tally.h"
#include "convert/kind_table.h"
#include "gamedata/reader_context.h"
#include "image/image_mode.h"
#include "package/package_builder.h"
#include "platform/chosen_paths.h"
#include "platform/file_handles.h"
#include "platform/folders.h"
#include "platform/game_paths.h"
#include "platform/program_folder.h"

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

// The problems of a run and where they are said: a dry run's report on its
// page; a batch run's lines on standard error; the interactive run's after
// each item, on the console, indented like the warnings.
ProblemReporter MakeReporter(Console& console, const RunSetup& setup) {
  ProblemReporter::Lines lines;
  lines.watcher = setup.problem_watcher;
  auto to_console = [&console](std::string_view line) { console.Write(line); };
  if (setup.dry_run) {
    lines.console = to_console;
    lines.console_prefix = "  Problem: ";
    lines.console_repeats_shown = true;
  } else if (setup.diagnostics != nullptr) {
    Console* errors = setup.diagnostics;
    lines.errors = [errors](std::string_view line) { errors->Write(line); };
  } else if (setup.show_prompts) {
    lines.console = to_console;
    lines.console_held = true;
  }
  return ProblemReporter(std::move(lines));
}

// The interactive run's count before its closing message; nothing when the
// package holds what the game holds.
void ShowProblemCount(Console& console, const RunSetup& setup, const ProblemReporter& problems) {
  if (setup.dry_run || setup.diagnostics != nullptr || !setup.show_prompts || problems.count() == 0) return;
  std::string parts;
  auto add = [&parts](size_t count, const char* what) {
    if (count == 0) return;
    parts += (parts.empty() ? "" : ", ") + std::to_string(count) + " " + what;
  };
  add(problems.count(Weight::kAltered), "with data left out or altered");
  add(problems.count(Weight::kWarning), problems.count(Weight::kWarning) == 1 ? "warning" : "warnings");
  add(problems.count(Weight::kFailure), "that failed the run");
  console.Write("  " + CountOf(problems.count(), "problem", "problems") + " (" + parts + "), each named above\n");
}

std::string NothingYielded(const ConversionItem& item) {
  std::string text = "the item yields no entry";
  if (item.kind == "PDTD" && !IsPathSeparator(item.file.back()))
    text += ": a PDTD path names a folder and ends with '\\'";
  return text;
}

// Runs every item through its reader and returns how many were run.
size_t ConvertItems(Console& console, const std::vector<KindRow>& kinds, const ConversionSettings& settings,
                    const std::string& game_folder, const RunSetup& setup, EntryTally& tally,
                    ProblemReporter& problems) {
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
        problems.SetPlace("settings");
        problems.SetConsolePrefix(setup.dry_run ? "  Problem: " : "  ");
        problems.Report({Weight::kAltered,
                         FormatText("TYPE_%02zu '%s' is no kind (NORM, NORD, PACL, PDTD, PDTF or CGMF): it and the "
                                    "items after it are left out",
                                    i, item.kind.c_str()),
                         {},
                         {}});
        problems.FlushHeld();
      }
      return i;
    }
    if (setup.dry_run) {
      console.Write(FormatText("  Item %02zu %s '%s'\n", i, item.kind.c_str(), item.file.c_str()));
      problems.SetConsolePrefix("    Problem: ");
    } else {
      // The game folder is in the system's form, the settings' part in Shift-JIS.
      console.Write("Converting ");
      console.WriteNative(game_folder);
      console.Write(FormatText("%s (%s)\n", item.file.c_str(), item.kind.c_str()));
      problems.SetConsolePrefix("  ");
    }
    problems.SetPlace(FormatText("item %02zu (%s '%s')", i, item.kind.c_str(), item.file.c_str()));
    tally.StartItem();
    const size_t problems_before = problems.count();
    row->read(game_folder + item.file);
    tally.EndItem();
    // An empty item whose reader said why needs no second line.
    if (tally.item_entries() == 0 && problems.count() == problems_before) {
      problems.Report({Weight::kWarning, NothingYielded(item), {}, {}});
    }
    problems.FlushHeld();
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

// Reports every GRDAT and COLKEY that matched no picture of the run.
void ReportUnmatchedPictureNames(const ConversionSettings& settings, const std::set<std::string>& seen,
                                 ProblemReporter& problems) {
  PictureModeNames names{settings.GRDAT, settings.COLKEY};
  std::vector<UnmatchedPictureName> unmatched = UnmatchedPictureNames(names, seen);
  if (unmatched.empty()) return;
  problems.SetPlace("settings");
  for (const UnmatchedPictureName& name : unmatched) {
    std::string what = name.key + " '" + name.name + "' matches no picture of the game, so it changes nothing";
    if (!name.likely.empty()) what += "; did you mean '" + name.likely + "'?";
    problems.Report({Weight::kWarning, what, {}, {}});
  }
}

}  // namespace

RunResult ConvertGame(Console& console, UserInterface& ui, const RunSetup& setup, RunSummary* summary) {
  RunSummary unused;
  RunSummary& made = summary != nullptr ? *summary : unused;
  ProblemReporter problems = MakeReporter(console, setup);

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
  problems.SetPlace("settings");
  for (const std::string& problem : diagnosis.problems) problems.Report({Weight::kAltered, problem, {}, {}});
  for (const std::string& warning : diagnosis.warnings) problems.Report({Weight::kWarning, warning, {}, {}});
  problems.FlushHeld();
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
  std::set<std::string> pictures_seen;
  if (setup.dry_run) {
    SilentConsole quiet;
    EntryTally tally(nullptr, problems, &console);
    ReaderContext context{quiet, tally, &problems};
    made.items = ConvertItems(console, MakeKindTable(context, settings, &pictures_seen), settings, *game_folder, setup,
                              tally, problems);
    problems.SetConsolePrefix("  Problem: ");
    ReportUnmatchedPictureNames(settings, pictures_seen, problems);
    made.entries = tally.entries();
    made.bytes_in = tally.bytes();
    made.problems = problems.count();
    ShowDryRunSummary(console, made);
    return RunResult::kPackageWritten;
  }

  // A folder that exists already is used as it is; one that cannot be made
  // shows up when the package is opened in it. A folder this run made is
  // taken away again when the run fails and leaves it empty.
  const bool folder_made = CreateFolder(output_folder);
  const std::string folder_error = folder_made ? std::string() : LastSystemError();
  auto fail = [&](const std::string& why) {
    Explain(console, setup, why, true);
    ShowProblemCount(console, setup, problems);
    console.Write(messages::kCreateFailed);
    if (folder_made) RemoveEmptyFolder(output_folder);
    return RunResult::kFailed;
  };
  RunResult result = RunResult::kFailed;
  {
    PackageBuilder package(console);
    package.SetObserver(setup.observer);
    package.SetProblemSink(&problems);
    if (Result<Done> opened = package.Open(output_folder + kPathSeparator); !opened) {
      if (!AbsoluteFolderPath(output_folder)) {
        return fail("the output folder '" + output_folder + "' cannot be made: " + folder_error);
      }
      return fail(opened.error());
    }

    EntryTally tally(&package, problems, nullptr);
    ReaderContext context{console, tally, &problems};
    made.items = ConvertItems(console, MakeKindTable(context, settings, &pictures_seen), settings, *game_folder, setup,
                              tally, problems);
    ReportUnmatchedPictureNames(settings, pictures_seen, problems);
    problems.FlushHeld();
    made.entries = tally.entries();
    made.bytes_in = tally.bytes();

    if (!package.Finish(made.package_path, header)) {
      made.problems = problems.count();
      std::string why = "the package '" + made.package_path + "' cannot be written";
      if (!package.failure().empty()) why += ": " + package.failure();
      Explain(console, setup, why, true);
      ShowProblemCount(console, setup, problems);
      console.Write(messages::kCreateFailed);
    } else {
      result = RunResult::kPackageWritten;
      // What the package holds: the builder may still have skipped an entry
      // read (one that would pass 4 GiB), which the tally counted.
      made.entries = package.entries().size();
      made.bytes_in = 0;
      for (const PackageEntry& entry : package.entries()) made.bytes_in += entry.unpacked_size;
    }
  }
  made.problems = problems.count();
  if (result == RunResult::kFailed) {
    // The builder has let go of its files by now.
    if (folder_made) RemoveEmptyFolder(output_folder);
    return result;
  }
  ShowProblemCount(console, setup, problems);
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
