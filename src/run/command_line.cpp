/*
 * Reads the command line and runs one subcommand, or the interactive conversion when none is
 * given. Parsing fills local variables that CLI11 is bound to, and the branches after it use them
 * and give the process exit code. The convert branch resolves its paths first and then feeds them
 * to the same conversion code through a UserInterface that answers without dialogs.
 */
#include "run/command_line.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "inspect/package_commands.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/user_interface.h"
#include "run/conversion_run.h"

namespace keldor {

namespace {

// A conversion that ends without a package gives 1; arguments that cannot be parsed or paths that
// cannot be used give 2.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The batch run answers the two choices from its arguments; the key wait,
// when asked for, still reads the real console.
class PresetAnswers final : public UserInterface {
 public:
  // The key source is held by reference, so it must outlive this object.
  PresetAnswers(std::string settings, std::string folder, UserInterface& keys)
      : settings_(std::move(settings)), folder_(std::move(folder)), keys_(keys) {}
  std::optional<std::string> ChooseSettingsFile() override { return settings_; }
  std::optional<std::string> ChooseGameFolder() override { return folder_; }
  int ReadConsoleKey() override { return keys_.ReadConsoleKey(); }

 private:
  std::string settings_;
  std::string folder_;
  UserInterface& keys_;
};

struct ConvertArguments {
  std::string settings;
  std::string game_dir;
  std::string out_base;
  bool wait = false;
};

// Settings file, game folder and output folder are settled in that order before the conversion
// starts, and the first that fails ends the run with 2. Those early returns come before the key
// wait, so --wait has no effect on them.
int RunConvert(const ConvertArguments& args) {
  auto settings = AbsoluteFilePath(args.settings);
  if (!settings) {
    WriteError("keldor: settings file '" + args.settings + "' does not exist or is not a file\n");
    return kExitUsage;
  }
  auto game_folder = AbsoluteFolderPath(args.game_dir);
  if (!game_folder) {
    WriteError("keldor: game folder '" + args.game_dir + "' does not exist or is not a folder\n");
    return kExitUsage;
  }
  std::string out_base = args.out_base.empty() ? "." : args.out_base;
  auto out_folder = AbsoluteFolderPath(out_base);
  // The folder is created only when the first lookup finds none; the second lookup then gives the
  // absolute path of what was made.
  if (!out_folder && CreateFolders(out_base)) out_folder = AbsoluteFolderPath(out_base);
  if (!out_folder) {
    WriteError("keldor: output folder '" + out_base + "' cannot be created\n");
    return kExitUsage;
  }

  auto console = MakeStandardConsole();
  auto system_ui = MakeSystemUserInterface();
  PresetAnswers answers(*settings, *game_folder, *system_ui);
  RunResult result = ConvertGame(*console, answers, RunSetup{*out_folder, false});
  // The result is already fixed here, so the key pressed does not change the exit code.
  if (args.wait) WaitForKey(*console, answers);
  return result == RunResult::kPackageWritten ? 0 : kExitFailure;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App app{
      "KELDOR: converts the data of an AVG32 game into one package for the Pomelo interpreter.\n"
      "Without arguments it asks for the settings file and the game folder, writes the package\n"
      "into a folder named after the game beside the program, and waits for a key."};
  app.name("keldor");
  app.set_version_flag("--version", std::string("keldor ") + messages::kVersion);
  // At most one subcommand; with none, parsing succeeds and control reaches the interactive run at
  // the end.
  app.require_subcommand(0, 1);
  // Options are written the same on every system. CLI11 would also take
  // "/name" as an option on Windows, and then a path written from the root
  // of the drive ("/games/x.kcf") would be no path.
  app.allow_windows_style_options(false);

  // The options write into these variables by reference during parsing, so they must stay alive
  // until app.parse has returned.
  ConvertArguments convert_args;
  CLI::App* convert =
      app.add_subcommand("convert", "Convert a game without dialogs: the package goes to OUT_BASE/TITLESTR/FILENAME");
  convert->add_option("SETTINGS", convert_args.settings, "conversion settings file (.kcf)")->required();
  convert->add_option("GAME_DIR", convert_args.game_dir, "folder in which the game is installed")->required();
  convert->add_option("-o,--output", convert_args.out_base, "folder in which the output folder is made (default: .)")
      ->option_text("OUT_BASE");
  convert->add_flag("--wait", convert_args.wait, "wait for a key at the end, as the interactive run does");

  std::string list_package;
  CLI::App* list = app.add_subcommand("list", "Show a package's header and index: one row per entry");
  list->add_option("PACKAGE", list_package, "package file")->required();

  std::string verify_package;
  CLI::App* verify =
      app.add_subcommand("verify", "Check a package: header, index order, body layout, every body unpacks to its size");
  verify->add_option("PACKAGE", verify_package, "package file")->required();

  ExtractRequest extract_request;
  CLI::App* extract = app.add_subcommand("extract", "Write every entry of a package into DIR under its name");
  extract->add_option("PACKAGE", extract_request.package_path, "package file")->required();
  extract->add_option("DIR", extract_request.folder, "folder to write into (made when missing)")->required();
  extract->add_flag("--png", extract_request.png, "also write every picture as NAME.png");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 also throws for --help and --version. Its exit call prints the text and gives 0 for
    // those, which is passed on; its various error codes all become 2.
    int code = app.exit(error);
    return code == 0 ? 0 : kExitUsage;
  }

  if (convert->parsed()) return RunConvert(convert_args);
  // The three package commands share one pair of consoles, made only once one of them was chosen,
  // and each gives its own exit code.
  if (list->parsed() || verify->parsed() || extract->parsed()) {
    auto out = MakeNativeOutputConsole();
    auto err = MakeNativeErrorConsole();
    CommandOutput output{*out, *err};
    if (list->parsed()) return ListPackageCommand(list_package, output);
    if (verify->parsed()) return VerifyPackageCommand(verify_package, output);
    return ExtractPackageCommand(extract_request, output);
  }

  auto console = MakeStandardConsole();
  auto ui = MakeSystemUserInterface();
  return RunConversion(*console, *ui);
}

}  // namespace keldor
