// The arguments from the wide command line: argv in the system's code page
// has already lost every character that code page lacks.
#include "platform/program_arguments.h"
#include "platform/windows/system_text.h"
#include "platform/windows/windows_api.h"
// CommandLineToArgvW needs the base declarations above.
#include <shellapi.h>

namespace keldor {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(NativeOf(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace keldor
