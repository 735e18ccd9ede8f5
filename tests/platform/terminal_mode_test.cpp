// The terminal's mode around the closing key wait, seen from outside: the
// program runs on a pseudo-terminal the test holds, and is signalled while
// it waits for the key with the terminal raw.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/messages.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace keldor {
namespace {

#ifndef _WIN32

using testing::TempFolder;

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// Reads what the program wrote so far, for at most the time given.
void Drain(int terminal, std::string& seen, std::chrono::milliseconds wait) {
  pollfd ready{terminal, POLLIN, 0};
  char buffer[4096];
  while (poll(&ready, 1, static_cast<int>(wait.count())) > 0) {
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) return;
    seen.append(buffer, static_cast<size_t>(got));
    wait = std::chrono::milliseconds(0);
  }
}

struct SignalCase {
  const char* name;
  int signal_number;
  bool ignored;  // by whoever started the program (nohup)
};

void PrintTo(const SignalCase& row, std::ostream* out) { *out << row.name; }

class TerminalModeAfterSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(TerminalModeAfterSignal, IsTheModeBefore) {
  const SignalCase& row = GetParam();
  if (std::getenv("KELDOR_TEST_PROGRAM") != nullptr) GTEST_SKIP() << "the key wait of the native program";
  struct sigaction ours {};
  sigaction(row.signal_number, nullptr, &ours);
  if (!row.ignored && ours.sa_handler == SIG_IGN) {
    GTEST_SKIP() << "whoever started the tests ignores " << row.name << ", and the program rightly keeps it ignored";
  }
  TempFolder temp;
  // A settings file that breaks a rule: the run goes straight to the key wait.
  const std::string kcf = temp.Write("broken.kcf", std::string("[KELDORSET]\nTITLESTR=\n"));

  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("LC_ALL", "C", 1);
    if (row.ignored) signal(row.signal_number, SIG_IGN);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would leave one
    execl(KELDOR_BINARY, KELDOR_BINARY, kcf.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The test's own hold on the terminal, so its mode can be read after the program is gone.
  const int held = open(ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);
  termios before;
  ASSERT_EQ(tcgetattr(held, &before), 0);
  ASSERT_NE(before.c_lflag & ECHO, 0u);

  std::string seen;
  const std::string prompt(messages::kPressAnyKey, sizeof messages::kPressAnyKey - 2);
  termios waiting = before;
  for (int i = 0; i < 200 && (waiting.c_lflag & ECHO) != 0; ++i) {
    Drain(terminal, seen, std::chrono::milliseconds(50));
    ASSERT_EQ(tcgetattr(held, &waiting), 0);
  }
  ASSERT_NE(seen.find(prompt), std::string::npos) << seen;
  ASSERT_EQ(waiting.c_lflag & ECHO, 0u) << "the key wait did not make the terminal raw";

  ASSERT_EQ(kill(child, row.signal_number), 0);
  int status = 0;
  if (row.ignored) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "an ignored signal ended the program";
    termios still;
    ASSERT_EQ(tcgetattr(held, &still), 0);
    EXPECT_EQ(still.c_lflag & ECHO, 0u);
    ASSERT_EQ(write(terminal, "x", 1), 1);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 'x') << status;
  } else {
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Ended by the signal, as it would have been without the terminal to mend.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal_number) << status;
  }
  termios after;
  ASSERT_EQ(tcgetattr(held, &after), 0);
  EXPECT_TRUE(SameMode(after, before)) << "lflag " << std::hex << after.c_lflag << " against " << before.c_lflag;
  close(held);
  close(terminal);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalModeAfterSignal,
                         ::testing::Values(SignalCase{"Terminate", SIGTERM, false}, SignalCase{"HangUp", SIGHUP, false},
                                           SignalCase{"Interrupt", SIGINT, false}, SignalCase{"Quit", SIGQUIT, false},
                                           SignalCase{"HangUpIgnored", SIGHUP, true}),
                         [](const ::testing::TestParamInfo<SignalCase>& row) { return std::string(row.param.name); });

#endif  // _WIN32

}  // namespace
}  // namespace keldor
