// What a conversion leaves on disk when it fails, is interrupted or killed,
// or meets another conversion in the same folder. The rule in every case:
// a package that stood under the name before is left byte for byte, and no
// file under the package's name is ever incomplete.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "package/package_builder.h"
#include "platform/interrupt_cleanup.h"
#include "support/console_events.h"
#include "support/fake_platform.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace keldor {
namespace {

using testing::ReadFileBytes;
using testing::StringConsole;
using testing::TempFolder;

const std::string kPackageName = "GAME.PAK";
const std::string kOldPackage = "the package of an earlier run";

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Entries that compress to a few hundred bytes each.
std::vector<uint8_t> EntryData(size_t size, uint8_t seed) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>((i * i + seed) >> 4);
  return data;
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class OutputSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.Write(kPackageName, kOldPackage); }

  std::string PackagePath() const { return folder_.path() + kPackageName; }

  // Adds three entries and finishes; the result of Finish.
  static bool Convert(PackageBuilder& builder, const std::string& package_path) {
    builder.AddEntry("one.txt", EntryData(5000, 1));
    builder.AddEntry("bad.dat", EntryData(7000, 2));
    builder.AddEntry("three.txt", EntryData(9000, 3));
    PackageHeader header = PackageHeader::WithMagic();
    return static_cast<bool>(builder.Finish(package_path, header));
  }

  void ExpectOldPackageAlone() const {
    EXPECT_EQ(FilesIn(folder_.path()), std::set<std::string>{kPackageName});
    EXPECT_EQ(ReadFileBytes(PackagePath()), Bytes(kOldPackage));
  }

  TempFolder folder_;
  StringConsole console_;
  testing::ConsoleEvents console_events_{console_};
};

// Left on disk: the first run's package; the second run made nothing and
// took nothing of the first's.
TEST_F(OutputSafetyTest, SecondConversionIntoOneFolderIsRefused) {
  PackageBuilder first(console_events_);
  ASSERT_TRUE(first.Open(folder_.path()));
  StringConsole second_console;
  testing::ConsoleEvents second_console_events{second_console};
  {
    PackageBuilder second(second_console_events);
    Result<Done> opened = second.Open(folder_.path());
    ASSERT_FALSE(opened);
    // Said once, by the run that renders the failure.
    EXPECT_EQ(opened.error(), "Another conversion is writing into this output folder; try again when it has finished");
  }
  EXPECT_EQ(second_console.text(), "");
  ASSERT_TRUE(Convert(first, PackagePath()));
  EXPECT_EQ(FilesIn(folder_.path()), std::set<std::string>{kPackageName});
  EXPECT_EQ(first.entries().size(), 3u);

  PackageBuilder later(second_console_events);  // the folder is free again
  EXPECT_TRUE(later.Open(folder_.path()));
}

// Left on disk: the earlier package alone, whether the failing entry is
// compressed on a worker or on the calling thread.
TEST_F(OutputSafetyTest, CompressorFailureFailsTheRun) {
  for (size_t workers : {0u, 2u}) {
    SCOPED_TRACE(FormatText("%zu workers", workers));
    StringConsole console;
    testing::ConsoleEvents console_events{console};
    auto failing_on_bad = [](std::span<const uint8_t> data, std::vector<uint8_t>& memory) {
      if (data.size() == 7000) return CompressedBody{Failure{"LZO1X-999 failed with code -1"}};
      return CompressLzo1x999(data, memory);
    };
    PackageBuilder builder(console_events, workers, failing_on_bad);
    ASSERT_TRUE(builder.Open(folder_.path()));
    EXPECT_FALSE(Convert(builder, PackagePath()));
    // The failure shows when the body is taken, here at the end.
    EXPECT_EQ(console.text(),
              "  Add 'one.txt'\n  Add 'bad.dat'\n  Add 'three.txt'\n"
              "  Could not compress 'bad.dat': LZO1X-999 failed with code -1\n");
    ExpectOldPackageAlone();
  }
}

// When an interruption could not delete tmp.dat (every slot for such files
// taken, or a path too long), the run once went on, and an interruption then
// said "its temporary files are deleted" and left tmp.dat behind. The open
// is refused now and leaves nothing.
TEST_F(OutputSafetyTest, TemporaryStoreThatAnInterruptionCouldNotDeleteIsRefused) {
  InterruptCleanup others;
  for (int i = 0; i < 8; ++i) {
    if (!others.Track(folder_.path() + "other" + std::to_string(i))) break;
  }
  {
    PackageBuilder builder(console_events_);
    Result<Done> opened = builder.Open(folder_.path());
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("an interruption could not delete it"), std::string::npos) << opened.error();
  }
  ExpectOldPackageAlone();
}

// Left on disk: nothing of the abandoned run, the earlier package as it was.
TEST_F(OutputSafetyTest, AbandonedRunDeletesItsTemporaryFiles) {
  {
    PackageBuilder builder(console_events_);
    ASSERT_TRUE(builder.Open(folder_.path()));
    builder.AddEntry("one.txt", EntryData(5000, 1));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() + "tmp.dat"));
  }  // the run ends here without Finish, as on an exception
  ExpectOldPackageAlone();
}

#ifndef _WIN32

// Runs the body in a child process with its standard output in a file;
// returns the wait status.
int RunInChild(const std::function<int()>& body, const std::string& output_path) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int output = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (output >= 0) dup2(output, STDOUT_FILENO);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

std::string TextOf(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Killed outright between writing the package under its temporary name and
// putting it in place. Left on disk: the earlier package as it was, plus
// tmp.lock, tmp.dat and GAME.PAK.part; the next run takes them over.
TEST_F(OutputSafetyTest, KilledBeforeTheReplaceLeavesThePreviousPackage) {
  TempFolder scratch;
  int status = RunInChild(
      [&] {
        StringConsole console;
        testing::ConsoleEvents console_events{console};
        PackageBuilder builder(console_events, 2);
        builder.SetBeforeReplaceHook([] { raise(SIGKILL); });
        if (!builder.Open(folder_.path())) return 3;
        Convert(builder, PackagePath());
        return 4;
      },
      scratch.path() + "out.txt");
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(ReadFileBytes(PackagePath()), Bytes(kOldPackage));
  EXPECT_EQ(FilesIn(folder_.path()),
            (std::set<std::string>{kPackageName, kPackageName + ".part", "tmp.dat", "tmp.lock"}));

  PackageBuilder next(console_events_);
  ASSERT_TRUE(next.Open(folder_.path())) << "the dead run's lock has no holder";
  ASSERT_TRUE(Convert(next, PackagePath()));
  EXPECT_EQ(FilesIn(folder_.path()), std::set<std::string>{kPackageName});
  EXPECT_EQ(ReadFileBytes(PackagePath()).size(), 64u + 3 * 32 + next.entries()[0].packed_size +
                                                     next.entries()[1].packed_size + next.entries()[2].packed_size);
}

struct InterruptCase {
  const char* name;
  int signal_number;
  int exit_status;
};

class InterruptTest : public OutputSafetyTest, public ::testing::WithParamInterface<InterruptCase> {};

// Interrupted at the last moment the temporary files exist. Left on disk:
// the earlier package alone.
TEST_P(InterruptTest, InterruptDeletesTheTemporaryFiles) {
  TempFolder scratch;
  const int signal_number = GetParam().signal_number;
  // A signal that whoever started the tests ignores (nohup) stays ignored by
  // the program, as it should.
  struct sigaction inherited {};
  if (sigaction(signal_number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
    GTEST_SKIP() << GetParam().name << " is ignored by whoever started the tests";
  }
  int status = RunInChild(
      [&] {
        StringConsole console;
        testing::ConsoleEvents console_events{console};
        PackageBuilder builder(console_events, 2);
        builder.SetBeforeReplaceHook([signal_number] { raise(signal_number); });
        if (!builder.Open(folder_.path())) return 3;
        Convert(builder, PackagePath());
        return 4;
      },
      scratch.path() + "out.txt");
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), GetParam().exit_status);
  EXPECT_EQ(TextOf(scratch.path() + "out.txt"), kInterruptedLine);
  ExpectOldPackageAlone();
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest,
                         ::testing::Values(InterruptCase{"SIGINT", SIGINT, 130}, InterruptCase{"SIGTERM", SIGTERM, 143},
                                           InterruptCase{"SIGHUP", SIGHUP, 129}),
                         [](const auto& row) { return std::string(row.param.name); });

// A disk that fills up, made real by a limit on the size of any file the
// process writes. Left on disk: the earlier package alone.
TEST_F(OutputSafetyTest, FullDiskLeavesThePreviousPackage) {
  // The package is 160 bytes of header and index longer than tmp.dat.
  size_t bodies = 0;
  std::vector<uint8_t> memory;
  for (auto [size, seed] : {std::pair{5000, 1}, {7000, 2}, {9000, 3}}) {
    bodies += CompressLzo1x999(EntryData(static_cast<size_t>(size), static_cast<uint8_t>(seed)), memory)->size();
  }
  struct Row {
    const char* what;
    rlim_t limit;
    const char* line;
  };
  for (const Row& row : {Row{"tmp.dat fills the disk", bodies - 1, "  Could not write the temporary store tmp.dat"},
                         Row{"the package fills the disk", bodies + 100, "  Could not write the package"}}) {
    SCOPED_TRACE(row.what);
    TempFolder scratch;
    int status = RunInChild(
        [&] {
          signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
          struct rlimit limit {
            row.limit, row.limit
          };
          setrlimit(RLIMIT_FSIZE, &limit);
          StringConsole console;
          testing::ConsoleEvents console_events{console};
          PackageBuilder builder(console_events, 0);
          if (!builder.Open(folder_.path())) return 3;
          bool finished = Convert(builder, PackagePath());
          std::string text = console.text();
          if (write(STDOUT_FILENO, text.data(), text.size()) < 0) return 5;
          return finished ? 4 : 0;
        },
        scratch.path() + "out.txt");
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(TextOf(scratch.path() + "out.txt").find(row.line), std::string::npos)
        << TextOf(scratch.path() + "out.txt");
    ExpectOldPackageAlone();
  }
}

#endif  // _WIN32

}  // namespace
}  // namespace keldor
