#include "support/run_program.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/temp_folder.h"

namespace keldor::testing {

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ProgramResult RunKeldor(const std::string& arguments) {
  TempFolder capture;
  const std::string out = capture.path() + "out", err = capture.path() + "err";
  std::string command = "LC_ALL=C '" KELDOR_BINARY "' " + arguments + " </dev/null >'" + out + "' 2>'" +
                        err + "'";
  int status = std::system(command.c_str());
  ProgramResult result;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = Slurp(out);
  result.err = Slurp(err);
  return result;
}

}  // namespace keldor::testing
