// The lines that say why something could not be opened, made or written:
// each carries the system's reason, and a run that fails takes away the
// output folder it made itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/exclusive_file.h"
#include "support/run_program.h"
#include "support/settings_text.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace keldor {
namespace {

#ifndef _WIN32
using testing::Quote;
using testing::TempFolder;

// One row of the table below: what the game folder holds, and what the run must say, return and
// leave behind. The size limit comes last because it has a default, so a row without one simply
// ends earlier.
struct ReasonCase {
  const char* name;
  std::string items;                               // the settings' items
  std::function<void(const TempFolder&)> prepare;  // beyond GAMEEXE.INI
  std::string line;                                // a part of standard error
  int exit_status;
  // Whether anything is at out/Faults afterwards; a plain file lying there counts as well.
  bool output_folder_stays;
  rlim_t file_size_limit = RLIM_INFINITY;
};

// GoogleTest finds this by its name and the argument's type, and a failing case is then reported
// by name.
void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }

// Runs `keldor convert` under the limit on the size of a file written; gives
// its exit status and standard error.
std::pair<int, std::string> ConvertUnderLimit(const std::string& arguments, rlim_t limit) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {-1, "no pipe"};
  // Output still buffered here would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  // A size limit belongs to a process and its children, so it is set in a child and the test
  // process keeps its own.
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    struct rlimit size_limit {
      limit, limit
    };
    // The limit and the ignored signal both pass on to the program started next. The report below
    // goes through a pipe, which the limit does not touch.
    setrlimit(RLIMIT_FSIZE, &size_limit);
    testing::ProgramResult result = testing::RunKeldor(arguments);
    const std::string report = std::to_string(result.exit_status) + "\n" + result.err;
    _exit(write(pipe_ends[1], report.data(), report.size()) == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  // While this end stays open here, the read loop would never see the end of the data.
  close(pipe_ends[1]);
  std::string report;
  char buffer[4096];
  ssize_t got;
  while ((got = read(pipe_ends[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(got));
  close(pipe_ends[0]);
  // Waited for only after reading: a child with a report larger than the pipe holds would block in
  // its write.
  waitpid(child, nullptr, 0);
  // "1\nkeldor: ..." becomes status 1 and the text after the first line end. Without a line end
  // the status is -1, which no row expects.
  const size_t end = report.find('\n');
  if (end == std::string::npos) return {-1, report};
  return {std::stoi(report.substr(0, end)), report.substr(end + 1)};
}

class ReasonLine : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ReasonLine, SaysWhy) {
  const ReasonCase& c = GetParam();
  TempFolder temp;
  temp.Write("game/GAMEEXE.INI", std::string());
  c.prepare(temp);
  const std::string kcf = temp.Write("faults.kcf", testing::SettingsHead("Faults", "FAULTS.PAK") + c.items);
  // Declared outside the branch so that the lock is still held while the conversion runs.
  std::optional<FolderLock> held;  // a second conversion's: it holds the output folder
  if (std::string(c.name) == "SecondConversion") {
    std::filesystem::create_directories(temp.path() + "out/Faults");
    Result<FolderLock> taken = FolderLock::Take(temp.path() + "out/Faults/tmp.lock");
    ASSERT_TRUE(taken) << taken.error();
    held = std::move(*taken);
  }
  auto [status, err] = ConvertUnderLimit(
      "convert " + Quote(kcf) + " " + Quote(temp.path() + "game") + " -o " + Quote(temp.path() + "out"),
      c.file_size_limit);
  EXPECT_EQ(status, c.exit_status) << err;
  EXPECT_NE(err.find(c.line), std::string::npos) << err;
  EXPECT_EQ(std::filesystem::exists(temp.path() + "out/Faults"), c.output_folder_stays);
}

// Bytes from a generator with a fixed start, so each run gets the same ones. The top byte is taken
// because the low bits repeat after a short period; the first is 0xCC.
std::string Incompressible(size_t size) {
  std::string text(size, '\0');
  uint32_t state = 7;
  for (char& c : text) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  return text;
}

// Status 0 goes with a problem in an item, 1 with an output that cannot be written. Only DiskFull
// expects the folder to be gone: in the other two failing rows something was at out/Faults before
// the run. Its 100,000 bytes must stay above the limit of 20,000 even when packed, hence the
// noise.
const ReasonCase kCases[] = {
    {"FolderWhereAFileShouldBe", "TYPE_00=NORM\nFILE_00=DATA.TXT\n",
     [](const TempFolder& t) { t.Write("game/DATA.TXT/.keep", std::string()); },
     "keldor: item 00 (NORM 'DATA.TXT'): 'DATA.TXT' cannot be opened: Is a directory\n", 0, true},
    {"MissingFolder", "TYPE_00=NORD\nFILE_00=VOICE\\*.OGG\n", [](const TempFolder&) {}, "VOICE\\' is not there\n", 0,
     true},
    {"FolderWithoutMatch", "TYPE_00=NORD\nFILE_00=VOICE\\*.OGG\n",
     [](const TempFolder& t) { t.Write("game/VOICE/A.WAV", std::string("a")); },
     "keldor: item 00 (NORD 'VOICE\\*.OGG'): the item yields no entry\n", 0, true},
    {"OutputFolderCannotBeMade", "TYPE_00=NORM\nFILE_00=GAMEEXE.INI\n",
     [](const TempFolder& t) { t.Write("out/Faults", std::string("a file in the way")); },
     "' cannot be made: File exists\n", 1, true},
    {"SecondConversion", "TYPE_00=NORM\nFILE_00=GAMEEXE.INI\n", [](const TempFolder&) {},
     "keldor: Another conversion is writing into this output folder; try again when it has finished\n", 1, true},
    {"DiskFull", "TYPE_00=NORM\nFILE_00=BIG.DAT\n",
     [](const TempFolder& t) { t.Write("game/BIG.DAT", Incompressible(100'000)); },
     "cannot be written: Could not write the temporary store tmp.dat: the disk is full or failed (File too large)\n", 1,
     false, 20'000},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits. SecondConversion is also compared in the test body: renamed only here, it would run
// without the lock.
INSTANTIATE_TEST_SUITE_P(Table, ReasonLine, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReasonCase>& row) { return row.param.name; });
#endif  // _WIN32

}  // namespace
}  // namespace keldor
