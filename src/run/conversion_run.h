// The conversion run: banner, the two choices, the settings, the game folder
// check, the item loop and the package, then the key wait.
#pragma once

#include <string>

#include "package/build_observer.h"
#include "platform/console.h"
#include "platform/user_interface.h"
#include "run/settings.h"

namespace keldor {

struct RunSetup {
  // Where the output folder (named after TITLESTR) is made; ends with a separator.
  std::string output_base;
  // The interactive run prints a prompt before each choice; the batch run
  // answers the choices from its arguments and prints none.
  bool show_prompts = true;
  // Told how the package goes on (a progress display); none when null.
  BuildObserver* observer = nullptr;
};

enum class RunResult { kPackageWritten, kFailed };

// Everything up to the closing message; every failure prints its one message.
RunResult ConvertGame(Console& console, UserInterface& ui, const RunSetup& setup);

// The closing prompt and the key wait; the key that ends it is the result.
int WaitForKey(Console& console, UserInterface& ui, bool show_prompt = true);

// The whole interactive run; its result is the program's exit status.
int RunConversion(Console& console, UserInterface& ui);

}  // namespace keldor
