/*
 * Sets up the console, then runs the command line on a private, writable copy of the arguments,
 * whose strings live in the lambda until RunCommandLine returns.
 */
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "platform/console.h"
#include "platform/program_arguments.h"

int main(int argc, char** argv) {
  keldor::SetUpConsole();
  return keldor::RunReportingInternalErrors([&] {
    std::vector<std::string> arguments = keldor::ProgramArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return keldor::RunCommandLine(static_cast<int>(arguments.size()), pointers.data());
  });
}
