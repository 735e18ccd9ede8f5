// The program's arguments as the rest of the program takes them.
#pragma once

#include <string>
#include <vector>

namespace keldor {

// POSIX: argv as it is. Windows: the wide command line, split as the C
// runtime splits it, each argument in Shift-JIS like every name the program
// holds (platform/windows/system_text.h), so that a Japanese game folder
// typed on any Windows arrives whole.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace keldor
