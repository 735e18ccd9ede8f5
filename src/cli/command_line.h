#pragma once

#include <cstdio>
#include <functional>

namespace keldor {

// The program's command line: no arguments for the interactive run, or one
// of the commands. Returns the exit status.
int RunCommandLine(int argc, char** argv);

// The body's status; an exception that escapes it becomes one line on
// `errors` ("keldor: internal error: ...") and kExitInternalError, so that a
// fault of the program ends it with a message instead of an abort.
int RunReportingInternalErrors(const std::function<int()>& body, std::FILE* errors = stderr);

}  // namespace keldor
