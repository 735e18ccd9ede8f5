#include "convert/conversion_run.h"

#include <optional>
#include <set>

#include "base/messages.h"
#include "base/problem.h"
#include "convert/entry_tally.h"
#include "convert/kind_table.h"
#include "convert/run_renderer.h"
#include "gamedata/game_folders.h"
#include "gamedata/reader_context.h"
#include "image/image_mode.h"
#include "package/package_builder.h"
#include "platform/chosen_paths.h"
#include "platform/file_handles.h"
#include "platform/folders.h"
#include "platform/game_paths.h"
#include "platform/interrupt_cleanup.h"
#include "platform/path_kind.h"
#include "platform/program_folder.h"

namespace keldor {

namespace {

RunForm FormOf(const RunSetup& setup) {
  if (setup.dry_run) return RunForm::kDryRun;
  return setup.show_prompts && setup.diagnostics == nullptr ? RunForm::kInteractive : RunForm::kBatch;
}

std::string NothingYielded(const ConversionItem& item) {
  std::string text = "the item yields no entry";
  if (item.kind == "PDTD" && !IsPathSeparator(item.file.back()))
    text += ": a PDTD path names a folder and ends with '\\'";
  return text;
}

// Runs every item through its reader and returns how many were run.
size_t ConvertItems(Console& console, const std::vector<KindRow>& kinds, const ConversionSettings& settings,
                    const std::string& game_folder, const RunSetup& setup, EntryTally& tally, RunRenderer& out) {
  for (size_t i = 0; i < settings.items.size(); ++i) {
    const ConversionItem& item = settings.items[i];
    const KindRow* row = FindKind(kinds, item.kind);
    // The list ends at the first item whose kind is in no row.
    if (row == nullptr) {
      if (!item.kind.empty()) {
        out.SetPlace("settings");
        out.Report({ProblemKind::kUnknownKind,
                    FormatText("TYPE_%02zu '%s' is no kind (%s): it and the items after it are left out", i,
                               item.kind.c_str(), KindNames(kinds).c_str()),
                    {},
                    {},
                    {}});
      }
      return i;
    }
    if (setup.dry_run) {
      console.Write(FormatText("  Item %02zu %s '%s'\n", i, item.kind.c_str(), item.file.c_str()));
    } else {
      // The game folder is in the system's form, the settings' part in Shift-JIS.
      console.Write("Converting ");
      console.WriteNative(game_folder);
      console.Write(FormatText("%s (%s)\n", item.file.c_str(), item.kind.c_str()));
    }
    out.StartItem(FormatText("item %02zu (%s '%s')", i, item.kind.c_str(), item.file.c_str()));
    tally.StartItem();
    const size_t problems_before = out.count();
    row->read(game_folder + item.file);
    tally.EndItem();
    // An empty item whose reader said why needs no second line.
    if (tally.item_entries() == 0 && out.count() == problems_before) {
      out.Report({ProblemKind::kEmptyItem, NothingYielded(item), item.file, {}, {}});
    }
    out.EndItem();
    if (setup.dry_run) {
      console.Write("    " + CountOf(tally.item_entries(), "entry", "entries") + ", " +
                    CountOf(tally.item_bytes(), "byte", "bytes") + "\n");
    } else {
      console.Write("\n");
    }
  }
  return settings.items.size();
}

void ShowDryRunSummary(Console& console, const RunSummary& made) {
  console.WriteNative("  The package would be '" + made.package_path + "'\n");
  console.Write("  Dry run: " + CountOf(made.items, "item", "items") + ", " +
                CountOf(made.entries, "entry", "entries") + ", " + CountOf(made.bytes_in, "byte", "bytes") + ", " +
                CountOf(made.problems, "problem", "problems") + "; nothing was written\n");
}

// Reports every GRDAT and COLKEY that matched no picture of the run.
void ReportUnmatchedPictureNames(const ConversionSettings& settings, const std::set<std::string>& seen,
                                 RunRenderer& out) {
  PictureModeNames names{settings.GRDAT, settings.COLKEY};
  std::vector<UnmatchedPictureName> unmatched = UnmatchedPictureNames(names, seen);
  out.SetPlace("settings");
  for (const UnmatchedPictureName& name : unmatched) {
    std::string what = name.key + " '" + name.name + "' matches no picture of the game, so it changes nothing";
    if (!name.likely.empty()) what += "; did you mean '" + name.likely + "'?";
    out.Report({ProblemKind::kUnmatchedPictureName, what, {}, {}, {}});
  }
}

// The output folder of a real run: made when missing, and taken away again
// when the run fails and leaves it empty.
class OutputFolder {
 public:
  explicit OutputFolder(std::string path) : path_(std::move(path)) {
    Result<Done> made = CreateFolder(path_);
    made_ = static_cast<bool>(made);
    error_ = made.error();
    // An interruption takes it away too, once the run's files in it are gone.
    if (made_) (void)interrupt_cleanup_.Track(path_ + kPathSeparator);
  }
  const std::string& path() const { return path_; }
  // Why it is not there, when it is not.
  std::optional<std::string> Missing() const {
    if (AbsoluteFolderPath(path_)) return std::nullopt;
    return "the output folder '" + path_ + "' cannot be made: " + error_;
  }
  void RemoveIfMadeAndEmpty() const {
    if (made_) RemoveEmptyFolder(path_);
  }

 private:
  std::string path_;
  bool made_ = false;
  std::string error_;
  InterruptCleanup interrupt_cleanup_;
};

// The game folder the user chose, when it holds a GAMEEXE.INI; none (with
// the reason said) when the run ends there.
std::optional<std::string> ChooseInstalledGame(Console& console, UserInterface& ui, const RunSetup& setup,
                                               const std::string& title, RunRenderer& out) {
  if (setup.show_prompts && !setup.folder_answered) {
    console.Write(FormatText(messages::kChooseFolderPromptFormat, title.c_str()));
  }
  std::optional<std::string> game_folder = ui.ChooseGameFolder();
  if (!game_folder) {
    console.Write(messages::kCancelled);
    return std::nullopt;
  }
  if (!OpenInputFile(*game_folder + kGameExeIni)) {
    out.Explain(std::string(kGameExeIni) + " is not in '" + *game_folder + "'", true);
    console.Write(messages::kNotInstalled);
    return std::nullopt;
  }
  return game_folder;
}

// What the package holds: the builder may still have skipped an entry read
// (one that would pass 4 GiB), which the tally counted.
void CountStored(const std::vector<PackageEntry>& entries, RunSummary& made) {
  made.entries = entries.size();
  made.bytes_in = 0;
  for (const PackageEntry& entry : entries) made.bytes_in += entry.unpacked_size;
}

}  // namespace

RunResult ConvertGame(Console& console, UserInterface& ui, const RunSetup& setup, RunSummary* summary) {
  RunSummary unused;
  RunSummary& made = summary != nullptr ? *summary : unused;
  RunRenderer out(FormOf(setup), console, setup.diagnostics);
  out.Watch(setup.problem_watcher);

  console.Write(messages::kTitleLine);
  console.Write(FormatText(messages::kVersionFormat, messages::kVersion));
  PackageHeader header = PackageHeader::WithMagic();

  if (setup.show_prompts && !setup.settings_answered) console.Write(messages::kChooseSettingsPrompt);
  auto settings_path = ui.ChooseSettingsFile();
  if (!settings_path) {
    console.Write(messages::kCancelled);
    return RunResult::kFailed;
  }
  Result<SettingsRead> read = ReadSettings(*settings_path, console);
  if (!read) {
    out.Explain(read.error(), false);
    console.Write(messages::kSettingsError);
    return RunResult::kFailed;
  }
  const ConversionSettings& settings = read->settings;
  header = read->header;
  out.SetPlace("settings");
  for (const std::string& problem : read->problems) out.Report({ProblemKind::kSettingsValue, problem, {}, {}, {}});
  for (const std::string& warning : read->warnings) out.Report({ProblemKind::kSettingsDoubt, warning, {}, {}, {}});
  const std::string title = header.title();

  const std::optional<std::string> game_folder = ChooseInstalledGame(console, ui, setup, title, out);
  if (!game_folder) return RunResult::kFailed;

  // Windows would open a device for such a name, or make another one: nothing may be written there.
  if (const std::vector<std::string> refused = NamesWindowsCannotMake(title, settings.FILENAME);
      kWindowsNames && !refused.empty()) {
    made.problems = out.count();
    out.Explain(refused.front(), false);
    console.Write(messages::kCreateFailed);
    return RunResult::kFailed;
  }
  const std::string output_path = setup.output_base + NativeName(title);
  made.package_path = output_path + kPathSeparator + NativeName(settings.FILENAME);

  // A dry run makes no folder and no package: its tally only counts.
  std::optional<OutputFolder> folder;
  std::optional<PackageBuilder> package;
  auto fail = [&](const std::string& why) {
    made.problems = out.count();
    out.Explain(why, true);
    out.ShowCount();
    console.Write(messages::kCreateFailed);
    package.reset();  // lets go of its files before the folder goes
    folder->RemoveIfMadeAndEmpty();
    return RunResult::kFailed;
  };
  if (!setup.dry_run) {
    // A folder that exists already is used as it is; one that cannot be made
    // shows up when the package is opened in it.
    folder.emplace(output_path);
    package.emplace(out);
    package->SetObserver(setup.observer);
    if (Result<Done> opened = package->Open(output_path + kPathSeparator); !opened) {
      return fail(folder->Missing().value_or(opened.error()));
    }
  }

  std::set<std::string> pictures_seen;
  EntryTally tally(package ? &*package : nullptr, out, setup.dry_run ? &console : nullptr);
  ReaderContext context{tally, out};
  made.items = ConvertItems(console, MakeKindTable(context, settings, &pictures_seen), settings, *game_folder, setup,
                            tally, out);
  ReportUnmatchedPictureNames(settings, pictures_seen, out);
  made.entries = tally.entries();
  made.bytes_in = tally.bytes();
  made.problems = out.count();
  if (setup.dry_run) {
    ShowDryRunSummary(console, made);
    return RunResult::kPackageWritten;
  }

  // The transcript is part of what a run promises: a run whose standard
  // output went away midway fails and leaves nothing, as any other failure.
  if (std::optional<std::string> lost = console.WriteFailure()) {
    return fail("the conversion's own lines cannot be written to standard output (" + *lost +
                "), so the package is not put in place");
  }
  if (Result<PackageHeader> finished = package->Finish(made.package_path, header); !finished) {
    return fail("the package '" + made.package_path + "' cannot be written: " + finished.error());
  }
  CountStored(package->entries(), made);
  made.problems = out.count();
  out.ShowCount();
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
