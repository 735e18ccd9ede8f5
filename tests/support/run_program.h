// Runs the built keldor program as a user would and keeps what it printed.
#pragma once

#include <string>

namespace keldor::testing {

struct ProgramResult {
  int exit_status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `keldor ARGUMENTS` through the shell (arguments are passed as written,
// so quote them) in the C locale, so the console bytes come out unconverted.
// On POSIX the environment variable KELDOR_TEST_PROGRAM, when set, is the
// command that stands for the program (such as "node build-web/node/keldor.js").
// On Windows the arguments are split the same way (quotes group) and the
// program is started directly; its output into a file is unconverted there too.
ProgramResult RunKeldor(const std::string& arguments);

// One argument for RunKeldor, kept whole by the shell (no quote inside).
std::string Quote(const std::string& argument);

}  // namespace keldor::testing
