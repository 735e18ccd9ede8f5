// Runs a program as a user would, through the shell, and keeps what it
// wrote and its exit status: for black-box tests of the built keldor.
#pragma once

#include <filesystem>
#include <string>

namespace keldor::testing {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs program with the arguments (already quoted for the shell) in the C
// locale; its standard output and error pass through files in the scratch
// folder.
ProgramRun RunProgram(const std::string& program, const std::string& arguments,
                      const std::filesystem::path& scratch_folder);

// Single quotes for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace keldor::testing
