// The text of a settings file that `keldor init` writes: Shift-JIS with CRLF
// line ends, a comment above every key and item.
#pragma once

#include <string>

#include "init/engine_revisions.h"
#include "init/game_identity.h"
#include "init/settings_plan.h"

namespace keldor {

struct SettingsDraft {
  std::string game_folder;  // CP932 form, for the header comment
  std::string date;         // YYYY-MM-DD
  ChosenName title;
  ChosenName file_name;
  RevisionChoice revision;
  const SettingsPlan* plan = nullptr;
};

std::string WriteSettingsText(const SettingsDraft& draft);

}  // namespace keldor
