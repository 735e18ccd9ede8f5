/*
 * Copies the argc entries of argv, the first included, into strings.
 */
#include "platform/program_arguments.h"

namespace keldor {

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

}  // namespace keldor
