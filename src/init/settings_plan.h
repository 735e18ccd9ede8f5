// The items of a settings file for a surveyed game folder: which files each
// item takes, why, and what the package would store under which name.
#pragma once

#include <string>
#include <vector>

#include "init/game_survey.h"

namespace keldor {

struct PlannedItem {
  std::string kind;       // TYPE_nn
  std::string file;       // FILE_nn, relative to the game folder, "\" separated (CP932)
  std::string what;       // what the item is, for the comment above it: "PDT pictures, 5 files"
  std::string why;        // how it was recognised, for the user
  size_t first_file = 0;  // listing position of its first file, for the order of a folder's items
  // Filled by a dry run of the item through the conversion's readers:
  std::vector<std::string> sources = {};      // each entry's source, for the warnings
  std::vector<std::string> entry_names = {};  // the names the reader hands the package, in the same order
  std::vector<std::string> problems = {};     // what the readers met
};

struct SettingsPlan {
  std::vector<PlannedItem> items;          // at most kMaxItems
  std::vector<std::string> windows_files;  // left out: no use on the handheld
  std::vector<std::string> left_out;       // left out for another reason: one line each, with the reason
  std::vector<std::string> warnings;       // entries that would share a package name
  std::vector<std::string> problems;       // what the dry run of the items met: "item 03 NORD X\*: ..."
};

// The items for the surveyed folder (`game_folder`, ending with a separator),
// each checked by a dry run through the conversion's own readers: the names
// and the problems come from there, not from a guess of what a reader does.
SettingsPlan PlanSettingsItems(const GameSurvey& survey, const std::string& game_folder);

}  // namespace keldor
