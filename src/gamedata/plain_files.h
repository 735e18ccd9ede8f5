// Game files that go into the package unchanged: one file (kind NORM), or
// every file of one folder that matches a pattern (kind NORD).
#pragma once

#include <string_view>

#include "gamedata/reader_context.h"

namespace keldor {

// Stores the file whole under the bytes of the path after its last separator,
// in the case the path gives them (the package upper-cases its own copy).
// A file that cannot be opened is passed over without a message.
void ReadPlainFile(ReaderContext& context, std::string_view path);

// Stores every file that matches the pattern, in listing order, each under
// its name as the listing gives it. Sub-folders are neither stored nor entered.
void ReadFileSet(ReaderContext& context, std::string_view pattern);

}  // namespace keldor
