// The progress line of a long conversion, seen from outside: with standard
// error on a terminal (a pseudo-terminal the test holds) and with standard
// error in a file. Standard output must be the same bytes either way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/settings_text.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace keldor {
namespace {

#ifndef _WIN32

using testing::RunKeldor;
using testing::TempFolder;

const std::string kSettings = testing::SettingsHead("Long", "LONG.PAK") + "TYPE_00=NORD\nFILE_00=TEXT\\*.TXT\n";

// Text that LZO1X-999 takes its time over (about 7 MB a second a core):
// words drawn from a small vocabulary, as in a game's scenario text.
void WriteLongGame(const TempFolder& temp, size_t megabytes) {
  temp.Write("game/GAMEEXE.INI", std::string());
  uint32_t state = 12345;
  auto next = [&state] { return state = state * 1103515245u + 12345u; };
  std::vector<std::string> words;
  for (int i = 0; i < 3000; ++i) {
    std::string word(2 + (next() >> 16) % 7, 'a');
    for (char& c : word) c = static_cast<char>('a' + (next() >> 16) % 10);
    words.push_back(word);
  }
  constexpr size_t kFiles = 8;
  for (size_t f = 0; f < kFiles; ++f) {
    std::string text;
    while (text.size() < (megabytes << 20) / kFiles) text += words[(next() >> 16) % words.size()] + ' ';
    temp.Write("game/TEXT/T" + std::to_string(f) + ".TXT", text);
  }
}

// What a terminal shows at the end: "\r" goes back to the line's start and
// later characters overwrite earlier ones; "\n" (the terminal's "\r\n") ends a line.
std::vector<std::string> Screen(const std::string& bytes) {
  std::vector<std::string> lines(1);
  size_t column = 0;
  for (char c : bytes) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (column < line.size()) {
        line[column] = c;
      } else {
        line.push_back(c);
      }
      ++column;
    }
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

struct TerminalRun {
  std::string terminal;  // everything written to standard error
  std::string out;       // standard output, into a file
  int exit_status = -1;
  double seconds = 0;
};

TerminalRun RunWithTerminalStandardError(const std::vector<std::string>& arguments, const std::string& out_path) {
  TerminalRun run;
  const auto start = std::chrono::steady_clock::now();
  int terminal = -1;
  pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) return run;
  if (child == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
    close(out);
    setenv("LC_ALL", "C", 1);
    // The program given as a command (KELDOR_TEST_PROGRAM) starts through the shell.
    const char* given = std::getenv("KELDOR_TEST_PROGRAM");
    const std::string through_shell = std::string(given != nullptr ? given : "") + " \"$@\"";
    std::vector<char*> argv;
    if (given != nullptr && *given != '\0') {
      for (const char* word : {"/bin/sh", "-c", through_shell.c_str(), "sh"}) argv.push_back(const_cast<char*>(word));
    } else {
      argv.push_back(const_cast<char*>(KELDOR_BINARY));
    }
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  char buffer[4096];
  ssize_t got;
  // Linux answers EIO once the child's side of the terminal is closed.
  while ((got = read(terminal, buffer, sizeof buffer)) > 0) run.terminal.append(buffer, static_cast<size_t>(got));
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.out = [&] {
    std::vector<uint8_t> bytes = testing::ReadFileBytes(out_path);
    return std::string(bytes.begin(), bytes.end());
  }();
  return run;
}

TEST(ProgressTerminal, LineShowsOnTheTerminalOnlyAndLeavesStandardOutputAsItIs) {
  TempFolder temp;
  const std::string kcf = temp.Write("long.kcf", kSettings);
  const std::vector<std::string> convert{"convert", kcf, temp.path() + "game", "-o", temp.path() + "out"};

  // The line waits a second before it shows; a fast machine gets more text.
  TerminalRun run;
  for (size_t megabytes : {size_t{24}, size_t{64}}) {
    WriteLongGame(temp, megabytes);
    run = RunWithTerminalStandardError(convert, temp.path() + "stdout.txt");
    if (run.seconds >= 1.5) break;
  }
  ASSERT_EQ(run.exit_status, 0) << run.terminal;
  if (run.seconds < 1.5) GTEST_SKIP() << "the conversion took " << run.seconds << " s, too short for the line";
  EXPECT_NE(run.terminal.find("\rcompressing: "), std::string::npos) << run.terminal;
  // The whole job was counted beside the conversion: the line measures against it.
  EXPECT_NE(run.terminal.find("/8 entries, "), std::string::npos) << run.terminal;
  EXPECT_NE(run.terminal.find(" left"), std::string::npos) << run.terminal;
  // At the end the line is gone; only the summary is left.
  std::vector<std::string> screen = Screen(run.terminal);
  ASSERT_EQ(screen.size(), 2u) << run.terminal;
  EXPECT_TRUE(screen[0].starts_with("keldor: wrote '")) << screen[0];
  EXPECT_NE(screen[0].find(": 8 entries, "), std::string::npos) << screen[0];
  EXPECT_EQ(screen[1], "");
  // Standard output goes to a file, so its lines never erase the line: it
  // is erased once, at the end, and stays steady until then.
  size_t erasures = 0;
  for (size_t at = run.terminal.find("\r "); at != std::string::npos; at = run.terminal.find("\r ", at + 1)) {
    ++erasures;
  }
  EXPECT_EQ(erasures, 1u) << run.terminal;

  // With standard error in a file: no line, the same summary, the same standard output.
  auto plain = RunKeldor("convert '" + kcf + "' '" + temp.path() + "game' -o '" + temp.path() + "out'");
  ASSERT_EQ(plain.exit_status, 0);
  EXPECT_EQ(plain.out, run.out);
  EXPECT_EQ(plain.out.find("compressing"), std::string::npos);
  EXPECT_EQ(plain.err.find("compressing"), std::string::npos) << plain.err;
  EXPECT_EQ(plain.err, screen[0] + "\n");

  // -q: nothing at all on the terminal.
  std::vector<std::string> quiet = convert;
  quiet.push_back("-q");
  TerminalRun quiet_run = RunWithTerminalStandardError(quiet, temp.path() + "stdout-quiet.txt");
  EXPECT_EQ(quiet_run.exit_status, 0);
  EXPECT_EQ(quiet_run.terminal, "");
  EXPECT_EQ(quiet_run.out, run.out);
}

#endif  // _WIN32

}  // namespace
}  // namespace keldor
