// The conversion run: banner, the two choices, the settings, the game folder
// check, the item loop and the package, then the key wait.
#pragma once

#include <cstdint>
#include <string>

#include "base/problem.h"
#include "package/build_observer.h"
#include "platform/console.h"
#include "platform/user_interface.h"
#include "settings/settings.h"

namespace keldor {

struct RunSetup {
  // Where the output folder (named after TITLESTR) is made; ends with a separator.
  std::string output_base;
  // The interactive run prints a prompt before each choice, and the package's
  // full path after the closing message; the batch run answers the choices
  // from its arguments and prints neither.
  bool show_prompts = true;
  // Told how the package goes on (a progress display); none when null.
  BuildObserver* observer = nullptr;
  // Choices the command line made already (a file dropped on the program):
  // their prompts are left out too.
  bool settings_answered = false;
  bool folder_answered = false;
  // Batch and dry runs: where each problem and the reason of a failure go as
  // well (standard error). The interactive run (show_prompts) has none: it
  // says its problems on the console, after the item that met them, and
  // counts them before its closing message.
  Console* diagnostics = nullptr;
  // Reads the settings and the game as a conversion would and writes nothing:
  // each item shows what it takes and every problem, and a summary ends it.
  bool dry_run = false;
  // Told of every problem as it is counted, besides the lines above.
  ProblemReporter::Watcher problem_watcher = {};
};

enum class RunResult { kPackageWritten, kFailed };

// What a run made, for its summary.
struct RunSummary {
  std::string package_path;  // native; set once the run got that far
  size_t items = 0;
  size_t entries = 0;
  uint64_t bytes_in = 0;
  size_t problems = 0;
};

// Everything up to the closing message; every failure prints its one message.
// A dry run's kPackageWritten means the package would be written.
RunResult ConvertGame(Console& console, UserInterface& ui, const RunSetup& setup, RunSummary* summary = nullptr);

// The closing prompt and the key wait; the key that ends it is the result.
int WaitForKey(Console& console, UserInterface& ui, bool show_prompt = true);

// The whole interactive run; its result is the program's exit status.
int RunConversion(Console& console, UserInterface& ui);

}  // namespace keldor
