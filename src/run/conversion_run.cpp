/*
 * Runs one conversion from the settings file to the finished package. ConvertGame asks for the
 * settings file and the game folder, lets ReadSettings fill the settings and the package header,
 * opens the package in a folder named after the title, hands the items to their readers and
 * finishes with that header. A missing choice or a failed check prints a message and ends the run
 * early. RunConversion adds the key wait, which follows whether or not a package was written.
 */
#include "run/conversion_run.h"

#include "gamedata/reader_context.h"
#include "package/package_builder.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "run/kind_table.h"

namespace keldor {

namespace {

constexpr char kGameExeIni[] = "GAMEEXE.INI";

void ConvertItems(Console& console, const std::vector<KindRow>& kinds, const ConversionSettings& settings,
                  const std::string& game_folder) {
  for (size_t i = 0; i < kMaxItems; ++i) {
    // The list ends at the first item whose kind is in no row: the entry
    // after the last item has an empty kind.
    const ConversionItem empty;
    // With all kMaxItems entries filled there is no empty entry, and the loop bound ends the list.
    const ConversionItem& item = i < settings.items.size() ? settings.items[i] : empty;
    // Joined without a separator, so the chosen folder must end with one; the GAMEEXE.INI check in
    // ConvertGame relies on the same.
    std::string item_path = game_folder + item.file;
    const KindRow* row = nullptr;
    for (const KindRow& candidate : kinds) {
      if (candidate.kind == item.kind) {
        row = &candidate;
        break;
      }
    }
    if (row == nullptr) return;
    console.Write(FormatText("Converting %s (%s)\n", item_path.c_str(), item.kind.c_str()));
    row->read(item_path);
    console.Write("\n");
  }
}

}  // namespace

RunResult ConvertGame(Console& console, UserInterface& ui, const RunSetup& setup) {
  console.Write(messages::kTitleLine);
  console.Write(FormatText(messages::kVersionFormat, messages::kVersion));
  PackageHeader header = PackageHeader::WithMagic();

  if (setup.show_prompts) console.Write(messages::kChooseSettingsPrompt);
  auto settings_path = ui.ChooseSettingsFile();
  if (!settings_path) {
    console.Write(messages::kCancelled);
    return RunResult::kFailed;
  }
  ConversionSettings settings;
  if (!ReadSettings(*settings_path, settings, header, console)) {
    console.Write(messages::kSettingsError);
    return RunResult::kFailed;
  }
  const std::string title = header.title();

  if (setup.show_prompts) console.Write(FormatText(messages::kChooseFolderPromptFormat, title.c_str()));
  auto game_folder = ui.ChooseGameFolder();
  if (!game_folder) {
    console.Write(messages::kCancelled);
    return RunResult::kFailed;
  }
  if (!OpenInputFile(*game_folder + kGameExeIni)) {
    console.Write(messages::kNotInstalled);
    return RunResult::kFailed;
  }

  // A folder that exists already is used as it is; one that cannot be made
  // shows up when the package is opened in it.
  const std::string output_folder = setup.output_base + NativeName(title);
  CreateFolder(output_folder);
  PackageBuilder package(console);
  package.SetObserver(setup.observer);
  if (!package.Open(output_folder + kPathSeparator)) {
    console.Write(messages::kCreateFailed);
    return RunResult::kFailed;
  }

  ReaderContext context{console, package};
  ConvertItems(console, MakeKindTable(context, settings), settings, *game_folder);

  // With base out/, title GAME and FILENAME GAME.PAK this is out/GAME/GAME.PAK, where the
  // separator is a slash and NativeName leaves the names as they are.
  const std::string package_path = output_folder + kPathSeparator + NativeName(settings.FILENAME);
  if (!package.Finish(package_path, header)) {
    console.Write(messages::kCreateFailed);
    return RunResult::kFailed;
  }
  console.Write(FormatText(messages::kFinishedFormat, settings.FILENAME.c_str()));
  return RunResult::kPackageWritten;
}

int WaitForKey(Console& console, UserInterface& ui, bool show_prompt) {
  if (show_prompt) console.Write(messages::kPressAnyKey);
  // Zero stands for no key yet, so the loop asks again until another value comes.
  int key = 0;
  while (key == 0) key = ui.ReadConsoleKey();
  return key;
}

int RunConversion(Console& console, UserInterface& ui) {
  // The outcome is not passed on: the key is the result after a failure too.
  ConvertGame(console, ui, RunSetup{ProgramFolder(), true});
  return WaitForKey(console, ui);
}

}  // namespace keldor
