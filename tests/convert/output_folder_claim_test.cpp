// The output folder may be shared (a base such as /tmp): whatever stands
// under the names of a run's own files is never written through, and one run
// at a time writes into a folder, whichever form (native or node) each is.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/settings_text.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace keldor {
namespace {

#ifndef _WIN32
using testing::Quote;
using testing::ReadFileBytes;
using testing::TempFolder;

const std::string kVictimText = "a file of the user's own, not to be touched";

std::string TextOf(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A game of one file and its settings, converted into OUT/Links/GAME.PAK.
class OutputFolderClaim : public ::testing::Test {
 protected:
  OutputFolderClaim() {
    temp_.Write("game/GAMEEXE.INI", std::string("#GAME\n"));
    temp_.Write("game/DATA.TXT", std::string(20'000, 'x'));
    kcf_ = temp_.Write("links.kcf", testing::SettingsHead("Links", "GAME.PAK") +
                                        "TYPE_00=NORM\nFILE_00=GAMEEXE.INI\n"
                                        "TYPE_01=NORM\nFILE_01=DATA.TXT\n");
    victim_ = temp_.Write("mine/victim.txt", kVictimText);
    std::filesystem::create_directories(Folder());
  }
  std::string Folder() const { return temp_.path() + "out/Links/"; }
  testing::ProgramResult Convert() const {
    return testing::RunKeldor("convert " + Quote(kcf_) + " " + Quote(temp_.path() + "game") + " -o " +
                              Quote(temp_.path() + "out"));
  }

  TempFolder temp_;
  std::string kcf_;
  std::string victim_;
};

enum class InTheWay { kLinkToVictim, kDanglingLink, kHardLinkToVictim };

struct LinkCase {
  const char* name;
  const char* file;  // the run's own file whose name is taken
  InTheWay what;
};

class LinkInTheWay : public OutputFolderClaim, public ::testing::WithParamInterface<LinkCase> {};

// Once, the run opened tmp.dat and GAME.PAK.part as they stood: a link put
// there by another user had its target emptied and filled with LZO bodies,
// a dangling one made a file outside the folder, and a link as .part left
// GAME.PAK a link to the package written elsewhere.
TEST_P(LinkInTheWay, IsRemovedNeverWrittenThrough) {
  const LinkCase& c = GetParam();
  const std::string name = Folder() + c.file;
  const std::string outside = temp_.path() + "mine/made-through-a-link";
  switch (c.what) {
    case InTheWay::kLinkToVictim:
      ASSERT_EQ(symlink(victim_.c_str(), name.c_str()), 0);
      break;
    case InTheWay::kDanglingLink:
      ASSERT_EQ(symlink(outside.c_str(), name.c_str()), 0);
      break;
    case InTheWay::kHardLinkToVictim:
      ASSERT_EQ(link(victim_.c_str(), name.c_str()), 0);
      break;
  }
  testing::ProgramResult run = Convert();
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(TextOf(victim_), kVictimText);
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_EQ(NamesIn(Folder()), std::vector<std::string>{"GAME.PAK"});
  EXPECT_FALSE(std::filesystem::is_symlink(Folder() + "GAME.PAK"));
  EXPECT_EQ(testing::RunKeldor("verify " + Quote(Folder() + "GAME.PAK")).exit_status, 0);
}

const LinkCase kLinkCases[] = {
    {"TempStoreLinkToAFile", "tmp.dat", InTheWay::kLinkToVictim},
    {"TempStoreDanglingLink", "tmp.dat", InTheWay::kDanglingLink},
    {"TempStoreHardLink", "tmp.dat", InTheWay::kHardLinkToVictim},
    {"PartialPackageLinkToAFile", "GAME.PAK.part", InTheWay::kLinkToVictim},
    {"PartialPackageDanglingLink", "GAME.PAK.part", InTheWay::kDanglingLink},
    {"PartialPackageHardLink", "GAME.PAK.part", InTheWay::kHardLinkToVictim},
    {"LockLinkToAFile", "tmp.lock", InTheWay::kLinkToVictim},
    {"LockDanglingLink", "tmp.lock", InTheWay::kDanglingLink},
    {"LockHardLink", "tmp.lock", InTheWay::kHardLinkToVictim},
};

INSTANTIATE_TEST_SUITE_P(Table, LinkInTheWay, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<LinkCase>& row) { return row.param.name; });

// The case as it happens: another user, in a shared base, makes the
// title's folder and a link in it to a file of the user who converts.
TEST_F(OutputFolderClaim, LinkMadeByAnotherUserInASharedBase) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as a second user needs root here";
  const std::string base = temp_.path() + "shared/";
  std::filesystem::create_directories(base);
  ASSERT_EQ(chmod(base.c_str(), 01777), 0);
  // The test's own folder must let the other user reach the shared base.
  ASSERT_EQ(chmod(temp_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(victim_.c_str(), 0600), 0);
  const pid_t other = fork();
  if (other == 0) {
    const uid_t nobody = 65534;
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
    const std::string folder = base + "Links";
    if (mkdir(folder.c_str(), 0777) != 0 || chmod(folder.c_str(), 0777) != 0) _exit(3);
    if (symlink(victim_.c_str(), (folder + "/tmp.dat").c_str()) != 0) _exit(4);
    if (symlink(victim_.c_str(), (folder + "/GAME.PAK.part").c_str()) != 0) _exit(5);
    _exit(0);
  }
  int status = -1;
  waitpid(other, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second user could not set the trap: " << status;

  testing::ProgramResult run =
      testing::RunKeldor("convert " + Quote(kcf_) + " " + Quote(temp_.path() + "game") + " -o " + Quote(base));
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(TextOf(victim_), kVictimText);
  EXPECT_EQ(NamesIn(base + "Links/"), std::vector<std::string>{"GAME.PAK"});
}

// The command that runs the program, as the other program tests run it.
std::string ProgramCommand() {
  const char* given = std::getenv("KELDOR_TEST_PROGRAM");
  if (given != nullptr && *given != '\0') return given;
  return "'" KELDOR_BINARY "'";
}

// `keldor convert | head` once killed the run by SIGPIPE midway, which left
// tmp.dat and the output folder behind. Now the run notices the closed
// output, fails with its reason and takes away what it made.
TEST_F(OutputFolderClaim, ClosedStandardOutputFailsTheRunAndLeavesNothing) {
  std::filesystem::remove_all(temp_.path() + "out");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);  // nobody reads: the first write fails
  const std::string err = temp_.path() + "err.txt";
  const std::string command = "LC_ALL=C " + ProgramCommand() + " convert " + Quote(kcf_) + " " +
                              Quote(temp_.path() + "game") + " -o " + Quote(temp_.path() + "out") + " 2>" + Quote(err);
  const pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(TextOf(err).find("cannot be written to standard output"), std::string::npos) << TextOf(err);
  EXPECT_FALSE(std::filesystem::exists(temp_.path() + "out/Links"));
}

struct SignalCase {
  const char* name;
  int signal_number;
};

class InterruptedConversion : public OutputFolderClaim, public ::testing::WithParamInterface<SignalCase> {};

// An interruption leaves nothing of the run: its temporary files, its lock
// and the output folder it made. The node form once left tmp.dat behind (a
// signal cannot reach a program that holds node's thread), and every form
// left the folder it had made.
TEST_P(InterruptedConversion, LeavesNothingOfTheRun) {
  const SignalCase& c = GetParam();
  std::filesystem::remove_all(temp_.path() + "out");
  // Enough incompressible data for the run to be caught midway.
  std::string noise(6'000'000, '\0');
  uint32_t state = 11;
  for (char& byte : noise) byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  std::string items;
  for (int i = 0; i < 6; ++i) {
    temp_.Write("game/N" + std::to_string(i) + ".DAT", std::string_view(noise).substr(i * 1'000'000, 1'000'000));
    items += "TYPE_0" + std::to_string(i) + "=NORM\nFILE_0" + std::to_string(i) + "=N" + std::to_string(i) + ".DAT\n";
  }
  const std::string kcf = temp_.Write("noise.kcf", testing::SettingsHead("Links", "GAME.PAK") + items);
  const std::string out = temp_.path() + "stdout.txt";
  const std::string command = "LC_ALL=C exec " + ProgramCommand() + " convert " + Quote(kcf) + " " +
                              Quote(temp_.path() + "game") + " -o " + Quote(temp_.path() + "out") + " --no-progress >" +
                              Quote(out) + " 2>/dev/null";
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(Folder() + "tmp.dat") && std::chrono::steady_clock::now() < deadline) {
    usleep(5'000);
  }
  ASSERT_TRUE(std::filesystem::exists(Folder() + "tmp.dat")) << "the run never began";
  kill(child, c.signal_number);
  int status = -1;
  waitpid(child, &status, 0);
  // A native run ends itself with 128 + the signal; node dies by it, which
  // a shell tells the same way.
  const int shown = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  EXPECT_EQ(shown, 128 + c.signal_number);
  // What is left is cleared at once, or by the node form's watcher just after.
  const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::filesystem::exists(temp_.path() + "out/Links") && std::chrono::steady_clock::now() < settled) {
    usleep(10'000);
  }
  EXPECT_FALSE(std::filesystem::exists(temp_.path() + "out/Links"));
  EXPECT_NE(TextOf(out).find("Conversion interrupted"), std::string::npos) << TextOf(out);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedConversion,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Terminate", SIGTERM}),
                         [](const ::testing::TestParamInfo<SignalCase>& row) { return row.param.name; });

// The lock's record: "PID HOST FORM". The forms that cannot lock a file
// (node) are known by their record alone, and so are native ones to them.
std::string ThisHost() {
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

// A process id that is surely no longer in use: a child that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

struct LockCase {
  const char* name;
  std::function<std::string()> record;
  int seconds_old;  // how long ago the lock was written
  bool refused;
};

class StandingLock : public OutputFolderClaim, public ::testing::WithParamInterface<LockCase> {};

// Two node conversions into one folder once both ran (the runtime's file
// lock always succeeds) and made a package that failed verify.
TEST_P(StandingLock, RefusesWhileItsOwnerLives) {
  const LockCase& c = GetParam();
  const std::string lock = temp_.Write("out/Links/tmp.lock", c.record());
  const auto written = std::filesystem::last_write_time(lock) - std::chrono::seconds(c.seconds_old);
  std::filesystem::last_write_time(lock, written);
  testing::ProgramResult run = Convert();
  if (c.refused) {
    EXPECT_EQ(run.exit_status, 1) << run.err;
    EXPECT_NE(run.err.find("Another conversion is writing into this output folder"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::exists(lock));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "GAME.PAK"));
  } else {
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(NamesIn(Folder()), std::vector<std::string>{"GAME.PAK"});
  }
}

const LockCase kLockCases[] = {
    {"LiveNodeRun", [] { return std::to_string(getpid()) + " " + ThisHost() + " node\n"; }, 0, true},
    {"EndedNodeRun", [] { return std::to_string(EndedProcess()) + " " + ThisHost() + " node\n"; }, 0, false},
    // A native owner holds the file's flock while it lives: none is held here.
    {"EndedNativeRun", [] { return std::to_string(EndedProcess()) + " " + ThisHost() + " native\n"; }, 0, false},
    {"NodeRunOnAnotherHost", [] { return std::to_string(EndedProcess()) + " elsewhere.example node\n"; }, 0, true},
    {"JustMadeWithoutRecord", [] { return std::string(); }, 0, true},
    {"LongWithoutRecord", [] { return std::string(); }, 60, false},
    {"Garbage", [] { return std::string("\x01\x02 not a record"); }, 60, false},
};

INSTANTIATE_TEST_SUITE_P(Table, StandingLock, ::testing::ValuesIn(kLockCases),
                         [](const ::testing::TestParamInfo<LockCase>& row) { return row.param.name; });
#endif  // _WIN32

}  // namespace
}  // namespace keldor
