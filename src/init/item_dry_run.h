// Items run through the conversion's own kind table, readers and tally, into
// a package that stores nothing, as a dry run does: what each item would
// give the package, by the very code that will convert it.
#pragma once

#include <string>
#include <vector>

#include "base/problem.h"
#include "settings/settings.h"

namespace keldor {

struct ItemYield {
  std::vector<std::string> names;  // the entry names the readers hand on, in order
  std::vector<Problem> problems;   // what the readers and the tally met
};

// One yield per item, in order. `game_folder` ends with a separator.
std::vector<ItemYield> DryRunItems(const std::string& game_folder, const std::vector<ConversionItem>& items);

}  // namespace keldor
