#include "cli/command_line.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  keldor::SetUpConsole();
  return keldor::RunReportingInternalErrors([&] { return keldor::RunCommandLine(argc, argv); });
}
