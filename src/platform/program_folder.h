// Where the program stands, and where its interactive run writes.
#pragma once

#include <string>

namespace keldor {

// The folder of the running program, with a trailing separator.
std::string ProgramFolder();

// Where the interactive run makes its output folder, with a trailing
// separator: beside the program on Windows, where a user expects it; the
// current folder elsewhere, as an installed program's folder is not writable
// there and a POSIX user expects output where they stand.
std::string InteractiveOutputBase();

}  // namespace keldor
