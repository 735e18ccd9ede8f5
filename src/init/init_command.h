// `keldor init`: looks at a game folder and writes a settings file that
// converts it, saying on the console what it chose for each item and why.
#pragma once

#include <string>

#include "platform/console.h"

namespace keldor {

struct InitRequest {
  std::string game_dir;
  std::string output;  // empty: the game folder's name + ".kcf" in the current folder
  bool force = false;  // replace an existing settings file
};

// 0 when the file was written, 1 when it could not be (no GAMEEXE.INI, the
// file exists already, a write failed), 2 when the game folder is no folder.
// The lines go to `out` as CP932 text; the errors to standard error.
int RunInitCommand(const InitRequest& request, Console& out);

}  // namespace keldor
