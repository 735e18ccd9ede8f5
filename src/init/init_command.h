// `keldor init`: looks at a game folder and writes a settings file that
// converts it, saying on the console what it chose for each item and why.
#pragma once

#include <string>
#include <vector>

#include "init/settings_plan.h"
#include "platform/console.h"

namespace keldor {

struct InitRequest {
  std::string game_dir;
  std::string output;  // empty: the game folder's name + ".kcf" in the current folder
  bool force = false;  // replace an existing settings file
  // How the report and the file name the game folder, when not by its path
  // here: the page reads the user's folder where it mounted it, and the user
  // should read the folder's own name.
  std::string shown_folder = {};
};

// What init chose and why, for a caller that shows it in its own way (the
// page): the same as the console report, in fields. Texts are CP932.
struct InitReport {
  std::string game_folder;
  std::string title, title_reason;
  std::string file_name, file_name_reason;
  int runvers = 0;
  std::string runvers_reason;
  std::vector<PlannedItem> items;
  std::vector<std::string> windows_files;
  std::vector<std::string> warnings;  // the report's "  Warning: " lines, without that prefix
};

// 0 when the file was written, 1 when it could not be (no GAMEEXE.INI, the
// file exists already, a write failed), 2 when the game folder is no folder.
// The lines go to `out` as CP932 text; the errors to standard error.
// `report`, when given, is filled once the choices are made.
int RunInitCommand(const InitRequest& request, Console& out, InitReport* report = nullptr);

}  // namespace keldor
