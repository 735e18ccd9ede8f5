#pragma once

namespace keldor {

// The program's command line: no arguments for the interactive run, or one
// of the commands. Returns the exit status.
int RunCommandLine(int argc, char** argv);

}  // namespace keldor
