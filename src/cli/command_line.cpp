#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "base/exit_codes.h"
#include "base/messages.h"
#include "inspect/package_commands.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/user_interface.h"
#include "convert/conversion_run.h"
#include "init/init_command.h"
#include "convert/progress_line.h"

namespace keldor {

namespace {

// Choices the arguments made already; the others (and the key wait) are
// asked of the system's own interface.
class PresetAnswers final : public UserInterface {
 public:
  PresetAnswers(std::optional<std::string> settings, std::optional<std::string> folder, UserInterface& system)
      : settings_(std::move(settings)), folder_(std::move(folder)), system_(system) {}
  std::optional<std::string> ChooseSettingsFile() override {
    return settings_ ? settings_ : system_.ChooseSettingsFile();
  }
  std::optional<std::string> ChooseGameFolder() override { return folder_ ? folder_ : system_.ChooseGameFolder(); }
  int ReadConsoleKey() override { return system_.ReadConsoleKey(); }

 private:
  std::optional<std::string> settings_;
  std::optional<std::string> folder_;
  UserInterface& system_;
};

struct ConvertArguments {
  std::string settings;
  std::string game_dir;
  std::string out_base;
  bool wait = false;
  bool quiet = false;
  bool dry_run = false;
  bool strict = false;
};

// How often the progress line is drawn anew.
constexpr auto kProgressPeriod = std::chrono::milliseconds(250);

std::optional<std::string> CheckedSettingsPath(const std::string& typed) {
  auto settings = AbsoluteFilePath(typed);
  if (!settings) WriteError("keldor: settings file '" + typed + "' does not exist or is not a file\n");
  return settings;
}

std::optional<std::string> CheckedGameFolder(const std::string& typed) {
  auto folder = AbsoluteFolderPath(typed);
  if (!folder) WriteError("keldor: game folder '" + typed + "' does not exist or is not a folder\n");
  return folder;
}

// The end of a batch conversion on standard error: what was written (not
// under --quiet) and, under --strict, why the status says failure all the same.
int ReportWritten(const ConvertArguments& args, const RunSummary& summary, Console& errors) {
  if (!args.quiet) {
    std::optional<InputFile> package = OpenNativeInputFile(summary.package_path);
    errors.WriteNative("keldor: wrote '" + summary.package_path + "': ");
    errors.Write(FormatText("%zu %s, %llu bytes in, %llu bytes out, %zu %s\n", summary.entries,
                            summary.entries == 1 ? "entry" : "entries",
                            static_cast<unsigned long long>(summary.bytes_in),
                            static_cast<unsigned long long>(package ? package->size() : 0), summary.problems,
                            summary.problems == 1 ? "problem" : "problems"));
  }
  if (!args.strict || summary.problems == 0) return kExitOk;
  errors.Write("keldor: --strict: problems were found, so the run fails; the package was still written\n");
  return kExitFailure;
}

int RunConvert(const ConvertArguments& args) {
  auto settings = CheckedSettingsPath(args.settings);
  if (!settings) return kExitUsage;
  auto game_folder = CheckedGameFolder(args.game_dir);
  if (!game_folder) return kExitUsage;
  std::string out_base = args.out_base.empty() ? "." : args.out_base;
  auto out_folder = AbsoluteFolderPath(out_base);
  // A dry run makes no folder: it only says where the package would go.
  if (!out_folder && !args.dry_run && CreateFolders(out_base)) out_folder = AbsoluteFolderPath(out_base);
  if (!out_folder && !args.dry_run) {
    WriteError("keldor: output folder '" + out_base + "' cannot be created\n");
    return kExitUsage;
  }
  const std::string output_base =
      out_folder.value_or(IsPathSeparator(out_base.back()) ? out_base : out_base + kPathSeparator);

  auto console = MakeStandardConsole();
  auto errors = MakeStandardErrorConsole();
  auto system_ui = MakeSystemUserInterface();
  PresetAnswers answers(*settings, *game_folder, *system_ui);
  RunSetup setup{output_base, false};
  setup.dry_run = args.dry_run;
  RunSummary summary;
  RunResult result;
  if (!args.quiet && !args.dry_run && StandardErrorIsTerminal()) {
    // Problem lines and the summary share the terminal with the progress
    // line, so they erase it first as standard output's text does.
    ProgressLine progress(WriteError);
    ProgressConsole progress_console(*console, progress);
    ProgressConsole progress_errors(*errors, progress);
    setup.observer = &progress;
    setup.diagnostics = &progress_errors;
    progress.StartTicking(kProgressPeriod);
    result = ConvertGame(progress_console, answers, setup, &summary);
    progress.Finish();
  } else {
    // A dry run's problems are its report, on standard output.
    setup.diagnostics = args.dry_run ? nullptr : errors.get();
    result = ConvertGame(*console, answers, setup, &summary);
  }
  int status = kExitFailure;
  if (result == RunResult::kPackageWritten) {
    status = args.dry_run ? (summary.problems == 0 ? kExitOk : kExitFailure) : ReportWritten(args, summary, *errors);
  }
  if (args.wait) WaitForKey(*console, answers);
  return status;
}

// The interactive run with the choices the arguments made (files dropped on
// the program, a file association): those dialogs are skipped.
int RunInteractive(const std::string& typed_settings, const std::string& typed_game_dir) {
  auto settings = CheckedSettingsPath(typed_settings);
  if (!settings) return kExitUsage;
  std::optional<std::string> game_folder;
  if (!typed_game_dir.empty()) {
    game_folder = CheckedGameFolder(typed_game_dir);
    if (!game_folder) return kExitUsage;
  }
  auto console = MakeStandardConsole();
  auto system_ui = MakeSystemUserInterface();
  PresetAnswers answers(settings, game_folder, *system_ui);
  RunSetup setup{InteractiveOutputBase(), true};
  setup.settings_answered = true;
  setup.folder_answered = game_folder.has_value();
  ConvertGame(*console, answers, setup);
  return WaitForKey(*console, answers);
}

// Help text of `keldor help [COMMAND]`, the same as `--help` prints.
int RunHelp(CLI::App& app, const std::string& command) {
  if (command.empty()) {
    // app.help() would show the help of the command parsed, `help` itself.
    std::fputs(app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal).c_str(), stdout);
    return kExitOk;
  }
  for (CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_name() == command) {
      std::fputs(sub->help(app.get_name()).c_str(), stdout);
      return kExitOk;
    }
  }
  WriteError("keldor: no command '" + command + "'; 'keldor help' lists them\n");
  return kExitUsage;
}

}  // namespace

int RunReportingInternalErrors(const std::function<int()>& body, std::FILE* errors) {
  // Written in pieces: the message must not need memory when memory ran out.
  const char* what = "unknown exception";
  try {
    return body();
  } catch (const std::exception& error) {
    what = error.what();
    std::fputs("keldor: internal error: ", errors);
    std::fputs(what, errors);
  } catch (...) {
    std::fputs("keldor: internal error: ", errors);
    std::fputs(what, errors);
  }
  std::fputs("\n", errors);
  std::fflush(errors);
  return kExitInternalError;
}

int RunCommandLine(int argc, char** argv) {
  CLI::App app{
      "KELDOR: converts the data of an AVG32 game into one package for the Pomelo interpreter.\n"
      "Without arguments it asks for the settings file and the game folder (given SETTINGS and GAME_DIR,\n"
      "it asks only for what is missing), writes the package into a folder named after the game\n"
      "(beside the program on Windows, in the current folder elsewhere), and waits for a key."};
  app.name("keldor");
  app.set_version_flag("-V,--version", std::string("keldor ") + messages::kVersion);
  app.require_subcommand(0, 1);
  // Options are written the same on every system. CLI11 would also take
  // "/name" as an option on Windows, and then a path written from the root
  // of the drive ("/games/x.kcf") would be no path.
  app.allow_windows_style_options(false);

  InitRequest init_request;
  CLI::App* init = app.add_subcommand("init", "Look at a game folder and write a settings file that converts it");
  init->add_option("GAME_DIR", init_request.game_dir, "folder in which the game is installed")->required();
  init->add_option("-o,--output", init_request.output, "settings file to write (default: GAME_DIR's name + .kcf here)")
      ->option_text("SETTINGS.kcf");
  init->add_flag("--force", init_request.force, "replace the settings file when it exists");
  init->footer(
      "Example:\n  keldor init build/sample/game -o game.kcf\n  then: keldor convert game.kcf build/sample/game");

  // What a desktop gives a program: the files dropped on it.
  std::string preset_settings;
  std::string preset_game_dir;
  app.add_option("SETTINGS", preset_settings, "settings file: the interactive run starts with it chosen");
  app.add_option("GAME_DIR", preset_game_dir, "game folder: the interactive run starts with it chosen too");

  ConvertArguments convert_args;
  CLI::App* convert =
      app.add_subcommand("convert", "Convert a game without dialogs: the package goes to OUT_BASE/TITLESTR/FILENAME");
  convert->add_option("SETTINGS", convert_args.settings, "conversion settings file (.kcf)")->required();
  convert->add_option("GAME_DIR", convert_args.game_dir, "folder in which the game is installed")->required();
  convert->add_option("-o,--output", convert_args.out_base, "folder in which the output folder is made (default: .)")
      ->option_text("OUT_BASE");
  convert->add_flag("--wait", convert_args.wait, "wait for a key at the end, as the interactive run does");
  convert->add_flag("--dry-run", convert_args.dry_run,
                    "read the settings and the game, write nothing: show what each item takes and every problem");
  convert->add_flag("--strict", convert_args.strict, "end with status 1 when any problem was found");
  convert->add_flag("-q,--quiet", convert_args.quiet, "no progress line and no summary on standard error");
  convert->footer(
      "Examples:\n  keldor convert sample/sample.kcf build/sample/game -o out\n"
      "  writes 'out/Sample Game/SAMPLE.PAK' and ends standard error with a summary line; on a\n"
      "  terminal a progress line there shows how the compression goes on.\n"
      "  keldor convert --dry-run sample/sample.kcf build/sample/game\n"
      "  shows what each item takes and every problem, and writes nothing.");

  std::string list_package;
  bool list_force = false;
  CLI::App* list = app.add_subcommand("list", "Show a package's header and index: one row per entry");
  list->add_option("PACKAGE", list_package, "package file")->required();
  list->add_flag("--force", list_force, "list an index whose bodies overlap or do not fill the file");
  list->footer("Example:\n  keldor list 'out/Sample Game/SAMPLE.PAK'");

  std::string verify_package;
  bool verify_deep = false;
  CLI::App* verify =
      app.add_subcommand("verify", "Check a package: header, index order, body layout, every body unpacks to its size");
  verify->add_option("PACKAGE", verify_package, "package file")->required();
  verify->add_flag("--deep", verify_deep, "also compress every entry again with LZO1X-999 and compare the bodies");
  verify->footer("Example:\n  keldor verify --deep 'out/Sample Game/SAMPLE.PAK' && echo intact");

  ExtractRequest extract_request;
  CLI::App* extract = app.add_subcommand("extract", "Write every entry of a package into DIR under its name");
  extract->add_option("PACKAGE", extract_request.package_path, "package file")->required();
  extract->add_option("DIR", extract_request.folder, "folder to write into (made when missing)")->required();
  extract->add_flag("--png", extract_request.png, "also write every picture as NAME.png");
  extract->add_flag("--force", extract_request.force,
                    "read an index whose bodies overlap or do not fill the file, and replace existing files");
  extract->footer("Example:\n  keldor extract 'out/Sample Game/SAMPLE.PAK' preview --png");

  std::string help_command;
  CLI::App* help = app.add_subcommand("help", "Show the help of the program or of one command");
  help->add_option("COMMAND", help_command, "command whose help is shown");
  help->footer("Example:\n  keldor help convert");

  app.footer(
      "Examples:\n"
      "  keldor convert sample/sample.kcf build/sample/game -o out\n"
      "  keldor verify 'out/Sample Game/SAMPLE.PAK'\n"
      "  keldor help extract\n"
      "Run 'keldor help COMMAND' (or 'keldor COMMAND --help') for a command's options; 'man keldor' for more.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    int code = app.exit(error);
    return code == 0 ? kExitOk : kExitUsage;
  }

  if (help->parsed()) return RunHelp(app, help_command);
  if (convert->parsed()) return RunConvert(convert_args);
  if (init->parsed()) return RunInitCommand(init_request, *MakeStandardConsole());
  if (list->parsed() || verify->parsed() || extract->parsed()) {
    auto out = MakeNativeOutputConsole();
    auto err = MakeNativeErrorConsole();
    CommandOutput output{*out, *err};
    if (list->parsed()) return ListPackageCommand(list_package, output, list_force);
    if (verify->parsed()) return VerifyPackageCommand(verify_package, output, verify_deep);
    return ExtractPackageCommand(extract_request, output);
  }

  if (!preset_settings.empty()) return RunInteractive(preset_settings, preset_game_dir);
  auto console = MakeStandardConsole();
  auto ui = MakeSystemUserInterface();
  return RunConversion(*console, *ui);
}

}  // namespace keldor
