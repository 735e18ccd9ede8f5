#include "cli/command_line.h"

int main(int argc, char** argv) {
  return keldor::RunReportingInternalErrors([&] { return keldor::RunCommandLine(argc, argv); });
}
