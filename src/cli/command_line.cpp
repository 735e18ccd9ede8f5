#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/exit_codes.h"
#include "base/messages.h"
#include "cli/command_suggestion.h"
#include "convert/conversion_run.h"
#include "convert/progress_line.h"
#include "init/init_command.h"
#include "inspect/package_commands.h"
#include "platform/chosen_paths.h"
#include "platform/console.h"
#include "platform/file_handles.h"
#include "platform/folders.h"
#include "platform/game_paths.h"
#include "platform/program_folder.h"
#include "platform/user_interface.h"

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

class QuietConsole final : public Console {
 public:
  void Write(std::string_view) override {}
};

// The whole job, for the progress line: a dry run that shows nothing counts
// the entries and bytes the conversion will store (the files the settings
// name, the archives' members). It runs beside the conversion, which would
// otherwise wait for it (half again as long for a game of 40,000 small
// files); the line, which shows only after a second, then has the total
// from its first drawing on in most games, and from the moment the count is
// in for the others. A count that fails leaves the line without a total.
// Where no thread can be had, the count runs first.
class WholeJobCount {
 public:
  WholeJobCount(std::string output_base, const std::string& settings, const std::string& game_folder,
                UserInterface& system_ui, ProgressLine& progress)
      : output_base_(std::move(output_base)), answers_(settings, game_folder, system_ui), progress_(progress) {
    try {
      counter_ = std::thread([this] { Count(); });
    } catch (const std::system_error&) {
      Count();
    }
  }
  ~WholeJobCount() {
    if (counter_.joinable()) counter_.join();
  }
  WholeJobCount(const WholeJobCount&) = delete;
  WholeJobCount& operator=(const WholeJobCount&) = delete;

 private:
  void Count() {
    QuietConsole quiet;
    RunSetup count{output_base_, false};
    count.dry_run = true;
    RunSummary counted;
    if (ConvertGame(quiet, answers_, count, &counted) == RunResult::kPackageWritten) {
      progress_.SetTotal(counted.entries, counted.bytes_in);
    }
  }

  std::string output_base_;
  PresetAnswers answers_;  // both chosen already: the system is never asked
  ProgressLine& progress_;
  std::thread counter_;
};

// The end of a batch conversion on standard error: what was written (not
// under --quiet) and, under --strict, why the status says failure all the same.
int ReportWritten(const ConvertArguments& args, const RunSummary& summary, Console& errors) {
  if (!args.quiet) {
    Result<InputFile> package = OpenNativeInputFile(summary.package_path);
    errors.WriteNative("keldor: wrote '" + summary.package_path + "': ");
    errors.Write(FormatText("%zu %s, %llu bytes in, %llu bytes out, %zu %s\n", summary.entries,
                            summary.entries == 1 ? "entry" : "entries", Ull(summary.bytes_in),
                            Ull(package ? package->size() : 0), summary.problems,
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
  if (!out_folder && !args.dry_run) {
    if (Result<Done> made = CreateFolders(out_base); !made) {
      // The arguments are fine; the disk refused: a failed run, not a usage error.
      WriteError("keldor: output folder '" + out_base + "' cannot be created (" + made.error() + ")\n");
      return kExitFailure;
    }
    out_folder = AbsoluteFolderPath(out_base);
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
    // line, so they erase it first; standard output's text does the same
    // only when it reaches the terminal too, so that a redirected run's line
    // stays steady instead of vanishing before every line of the log.
    ProgressLine progress(WriteError);
    WholeJobCount count(output_base, *settings, *game_folder, *system_ui, progress);
    ProgressConsole progress_console(*console, progress);
    ProgressConsole progress_errors(*errors, progress);
    setup.observer = &progress;
    setup.diagnostics = &progress_errors;
    progress.StartTicking(kProgressPeriod);
    Console& output = StandardOutputIsTerminal() ? static_cast<Console&>(progress_console) : *console;
    result = ConvertGame(output, answers, setup, &summary);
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

namespace {

// What the commands read from their arguments.
struct Arguments {
  InitRequest init;
  ConvertArguments convert;
  std::string list_package;
  bool list_force = false;
  std::string verify_package;
  bool verify_deep = false;
  ExtractRequest extract;
  std::string help_command;
};

// One command of the program: its name, its line in the help, its options,
// its example, and what runs it.
struct Command {
  const char* name;
  const char* summary;
  std::function<void(CLI::App&, Arguments&)> declare;
  const char* example;
  std::function<int(const Arguments&, CLI::App& program)> run;
};

// list, verify and extract write the names they find as the system has them.
int WithNativeOutput(const std::function<int(CommandOutput&)>& body) {
  auto out = MakeNativeOutputConsole();
  auto err = MakeNativeErrorConsole();
  CommandOutput output{*out, *err};
  return body(output);
}

// The commands, in the order the help lists them.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"init", "Look at a game folder and write a settings file that converts it",
       [](CLI::App& command, Arguments& args) {
         command.add_option("GAME_DIR", args.init.game_dir, "folder in which the game is installed")->required();
         command
             .add_option("-o,--output", args.init.output,
                         "settings file to write (default: GAME_DIR's name + .kcf here)")
             ->option_text("SETTINGS.kcf");
         command.add_flag("--force", args.init.force, "replace the settings file when it exists");
       },
       "Example:\n  keldor init ~/games/air\n"
       "  writes air.kcf here and says what it chose for each item; then:\n"
       "  keldor convert air.kcf ~/games/air -o out",
       [](const Arguments& args, CLI::App&) { return RunInitCommand(args.init, *MakeStandardConsole()); }},
      {"convert", "Convert a game without dialogs: the package goes to OUT_BASE/TITLESTR/FILENAME",
       [](CLI::App& command, Arguments& args) {
         command.add_option("SETTINGS", args.convert.settings, "conversion settings file (.kcf)")->required();
         command.add_option("GAME_DIR", args.convert.game_dir, "folder in which the game is installed")->required();
         command
             .add_option("-o,--output", args.convert.out_base, "folder in which the output folder is made (default: .)")
             ->option_text("OUT_BASE");
         command.add_flag("--wait", args.convert.wait, "wait for a key at the end, as the interactive run does");
         command.add_flag("--dry-run", args.convert.dry_run,
                          "read the settings and the game, write nothing: show what each item takes and every problem");
         command.add_flag("--strict", args.convert.strict, "end with status 1 when any problem was found");
         // What it leaves out is its name; -q and --quiet, its first names, still work.
         command.add_flag("--no-progress,-q,--quiet", args.convert.quiet,
                          "no progress line and no summary on standard error; problems are still said there");
       },
       "Examples:\n  keldor convert air.kcf ~/games/air -o out\n"
       "  writes out/TITLESTR/FILENAME (the two keys of air.kcf) and ends standard error with a\n"
       "  summary line; on a terminal a progress line there shows how the compression goes on.\n"
       "  keldor convert --dry-run air.kcf ~/games/air\n"
       "  shows what each item takes and every problem, and writes nothing.",
       [](const Arguments& args, CLI::App&) { return RunConvert(args.convert); }},
      {"list", "Show a package's header and index: one row per entry",
       [](CLI::App& command, Arguments& args) {
         command.add_option("PACKAGE", args.list_package, "package file")->required();
         command.add_flag("--force", args.list_force, "list an index whose bodies overlap or do not fill the file");
       },
       "Example:\n  keldor list out/*/*.PAK",
       [](const Arguments& args, CLI::App&) {
         return WithNativeOutput(
             [&args](CommandOutput& output) { return ListPackageCommand(args.list_package, output, args.list_force); });
       }},
      {"verify", "Check a package: header, index order, body layout, every body unpacks to its size",
       [](CLI::App& command, Arguments& args) {
         command.add_option("PACKAGE", args.verify_package, "package file")->required();
         command.add_flag("--deep", args.verify_deep,
                          "also compress every entry again with LZO1X-999 and compare the bodies");
       },
       "Example:\n  keldor verify --deep out/*/*.PAK && echo intact",
       [](const Arguments& args, CLI::App&) {
         return WithNativeOutput([&args](CommandOutput& output) {
           return VerifyPackageCommand(args.verify_package, output, args.verify_deep);
         });
       }},
      {"extract", "Write every entry of a package into DIR under its name",
       [](CLI::App& command, Arguments& args) {
         command.add_option("PACKAGE", args.extract.package_path, "package file")->required();
         command.add_option("DIR", args.extract.folder, "folder to write into (made when missing)")->required();
         command.add_flag("--png", args.extract.png, "also write every picture as NAME.png");
         command.add_flag("--force", args.extract.force,
                          "read an index whose bodies overlap or do not fill the file, and replace existing files");
       },
       "Example:\n  keldor extract out/*/*.PAK preview --png",
       [](const Arguments& args, CLI::App&) {
         return WithNativeOutput(
             [&args](CommandOutput& output) { return ExtractPackageCommand(args.extract, output); });
       }},
      {"help", "Show the help of the program or of one command",
       [](CLI::App& command, Arguments& args) {
         command.add_option("COMMAND", args.help_command, "command whose help is shown");
       },
       "Example:\n  keldor help convert",
       [](const Arguments& args, CLI::App& program) { return RunHelp(program, args.help_command); }},
  };
  return commands;
}

// "keldor covert a.kcf g" would otherwise read as the interactive run's
// settings file 'covert' and an argument too many: a first word that is no
// command but close to one is named as the command it was meant to be.
std::optional<std::string> MistypedFirstWord(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return std::nullopt;
  const std::string first = argv[1];
  std::vector<std::string_view> names;
  for (const Command& command : Commands()) names.emplace_back(command.name);
  if (std::find(names.begin(), names.end(), first) != names.end()) return std::nullopt;
  std::optional<std::string> meant = MistypedCommand(first, names, PathTaken(first));
  if (!meant) return std::nullopt;
  return "keldor: no command '" + first + "' (did you mean '" + *meant + "'?)\n";
}

// "--dryrun" was meant to be "--dry-run": the long option of the command
// line within two edits of a word given that is no option, as a mistyped
// command gets.
std::optional<std::string> MistypedOption(CLI::App& app, int argc, char** argv) {
  std::vector<std::string> long_names;
  std::vector<CLI::App*> parsers = app.get_subcommands({});
  parsers.push_back(&app);
  for (CLI::App* parser : parsers) {
    for (const CLI::Option* option : parser->get_options()) {
      for (const std::string& name : option->get_lnames()) long_names.push_back("--" + name);
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string word = std::string(argv[i]).substr(0, std::string_view(argv[i]).find('='));
    if (!word.starts_with("--")) continue;
    if (std::find(long_names.begin(), long_names.end(), word) != long_names.end()) continue;
    std::optional<std::string> closest;
    size_t best = 3;
    for (const std::string& name : long_names) {
      const size_t distance = EditDistance(word, name);
      if (distance < best) {
        best = distance;
        closest = name;
      }
    }
    if (closest) return "keldor: no option '" + word + "' (did you mean '" + *closest + "'?)\n";
  }
  return std::nullopt;
}

// An error of the command line in the words of the other messages: what is
// wrong, a likely meaning, and where help is.
int ReportParseError(CLI::App& app, const CLI::ParseError& error, int argc, char** argv) {
  // --help and --version end the parse as "errors" that print what was asked.
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
    return app.exit(error) == 0 ? kExitOk : kExitUsage;
  if (std::optional<std::string> meant = MistypedOption(app, argc, argv)) {
    WriteError(*meant);
  } else {
    WriteError("keldor: " + std::string(error.what()) + "\n");
  }
  WriteError("Run 'keldor --help' (or 'keldor COMMAND --help') for the options.\n");
  return kExitUsage;
}

}  // namespace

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

  // What a desktop gives a program: the files dropped on it.
  std::string preset_settings;
  std::string preset_game_dir;
  app.add_option("SETTINGS", preset_settings, "settings file: the interactive run starts with it chosen");
  app.add_option("GAME_DIR", preset_game_dir, "game folder: the interactive run starts with it chosen too");

  Arguments args;
  std::vector<CLI::App*> parsers;
  for (const Command& command : Commands()) {
    CLI::App* parser = app.add_subcommand(command.name, command.summary);
    command.declare(*parser, args);
    parser->footer(command.example);
    parsers.push_back(parser);
  }
  app.footer(
      "Examples:\n"
      "  keldor init ~/games/air\n"
      "  keldor convert air.kcf ~/games/air -o out\n"
      "  keldor verify out/*/*.PAK\n"
      "  keldor help extract\n"
      "The package OUT_BASE/TITLESTR/FILENAME is the one file to copy to the handheld for Pomelo.\n"
      "Run 'keldor help COMMAND' (or 'keldor COMMAND --help') for a command's options; 'man keldor' for more.");

  if (std::optional<std::string> mistyped = MistypedFirstWord(argc, argv)) {
    WriteError(*mistyped);
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return ReportParseError(app, error, argc, argv);
  }

  for (size_t i = 0; i < parsers.size(); ++i) {
    if (parsers[i]->parsed()) return Commands()[i].run(args, app);
  }
  if (!preset_settings.empty()) return RunInteractive(preset_settings, preset_game_dir);
  auto console = MakeStandardConsole();
  auto ui = MakeSystemUserInterface();
  return RunConversion(*console, *ui);
}

}  // namespace keldor
