/*
 * Builds one shell command that sends both output streams to files, waits for it, then reads the
 * files back. The file names are fixed, so runs that overlap in time need separate scratch
 * folders.
 */
#include "support/program_run.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>

#include "support/package_files.h"

namespace keldor::testing {

std::string ShellQuote(const std::string& text) {
#ifdef _WIN32
  return "\"" + text + "\"";
#else
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

ProgramRun RunProgram(const std::string& program, const std::string& arguments,
                      const std::filesystem::path& scratch_folder) {
  const auto out = scratch_folder / "stdout.txt";
  const auto err = scratch_folder / "stderr.txt";
#ifdef _WIN32
  const std::string locale;
#else
  const std::string locale = "LC_ALL=C ";
#endif
  const std::string command = locale + ShellQuote(program) + " " + arguments + " >" + ShellQuote(out.string()) + " 2>" +
                              ShellQuote(err.string());
  const int raw = std::system(command.c_str());
  ProgramRun run;
#ifdef _WIN32
  run.status = raw;
#else
  // system() returns a wait status here, not an exit code; a shell that could not be started or
  // was ended by a signal gives -1.
  run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  auto text = [](const std::filesystem::path& path) {
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
  };
  run.out = text(out);
  run.err = text(err);
  return run;
}

}  // namespace keldor::testing
