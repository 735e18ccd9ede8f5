// Extract and list against packages that claim more than they hold, and
// extract against a folder that has files or little room already.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/byte_reader.h"
#include "inspect/package_commands.h"
#include "support/fake_platform.h"
#include "support/package_files.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace keldor {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::StringConsole;
using testing::TempFolder;

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// One small body and many index records that all point at it, each
// claiming its 64 KiB: a package of a few kilobytes that unpacks to 64 MiB.
std::string WriteOverlappingPackage(const TempFolder& scratch) {
  auto built = testing::BuildTestPackage(scratch.path(), {{"ZERO", std::vector<uint8_t>(65536, 0)}});
  std::vector<uint8_t> one = ReadFileBytes(built.path);
  const uint32_t body_size = built.index[0].packed_size;
  constexpr uint16_t kRecords = 1024;
  std::vector<uint8_t> file(one.begin(), one.begin() + 64);
  StoreU16(file, 12, kRecords);
  const uint32_t body_offset = 64 + 32 * kRecords;
  for (uint16_t i = 0; i < kRecords; ++i) {
    std::vector<uint8_t> record(one.begin() + 64, one.begin() + 96);
    std::string name = FormatText("Z%04u", i);
    std::copy(name.begin(), name.end(), record.begin());
    StoreU32(record, 16, body_offset);
    file.insert(file.end(), record.begin(), record.end());
  }
  file.insert(file.end(), one.end() - body_size, one.end());
  const std::string path = scratch.path() + "bomb.pak";
  testing::WriteFileForTests(path, file);
  return path;
}

// Left on disk: nothing, not even the folder to extract into.
TEST(InspectLimits, OverlappingIndexIsRefusedUnlessForced) {
  TempFolder scratch;
  const std::string package = WriteOverlappingPackage(scratch);
  StringConsole out, err;
  EXPECT_EQ(ListPackageCommand(package, {out, err}), kExitFailure);
  EXPECT_EQ(out.text(), "");
  EXPECT_NE(err.text().find("overlap or do not fill the file"), std::string::npos) << err.text();
  ExtractRequest request{package, scratch.path() + "out"};
  EXPECT_EQ(ExtractPackageCommand(request, {out, err}), kExitFailure);
  EXPECT_FALSE(fs::exists(scratch.path() + "out"));

  // Forced, both read it; the extract writes what the index claims, no more.
  StringConsole forced_out, forced_err;
  EXPECT_EQ(ListPackageCommand(package, {forced_out, forced_err}, true), kExitOk) << forced_err.text();
  request.force = true;
  EXPECT_EQ(ExtractPackageCommand(request, {forced_out, forced_err}), kExitOk) << forced_err.text();
  EXPECT_EQ(FilesIn(scratch.path() + "out").size(), 1024u);
}

// Left on disk: the file that was there, untouched; the other entries
// beside it. Forced, the entry replaces it.
TEST(InspectLimits, ExistingFileIsReplacedOnlyWhenForced) {
  TempFolder scratch;
  auto built = testing::BuildTestPackage(scratch.path(), {{"A.TXT", Bytes("from the package")}, {"B.TXT", Bytes("b")}});
  scratch.Write("out/A.TXT", "the user's own file");
  StringConsole out, err;
  ExtractRequest request{built.path, scratch.path() + "out"};
  EXPECT_EQ(ExtractPackageCommand(request, {out, err}), kExitFailure);
  EXPECT_NE(err.text().find("A.TXT' exists already; --force replaces it"), std::string::npos) << err.text();
  EXPECT_EQ(ReadFileBytes(scratch.path() + "out/A.TXT"), Bytes("the user's own file"));
  EXPECT_EQ(ReadFileBytes(scratch.path() + "out/B.TXT"), Bytes("b"));

  request.force = true;
  EXPECT_EQ(ExtractPackageCommand(request, {out, err}), kExitOk);
  EXPECT_EQ(ReadFileBytes(scratch.path() + "out/A.TXT"), Bytes("from the package"));
}

// A second extract into the same folder: one line for all the files that
// stand there already, not one per entry.
TEST(InspectLimits, FilesThatExistAlreadyAreSaidOnceWithTheirCount) {
  TempFolder scratch;
  auto built =
      testing::BuildTestPackage(scratch.path(), {{"A.TXT", Bytes("a")}, {"B.TXT", Bytes("b")}, {"C.TXT", Bytes("c")}});
  ExtractRequest request{built.path, scratch.path() + "out"};
  StringConsole out, err;
  ASSERT_EQ(ExtractPackageCommand(request, {out, err}), kExitOk) << err.text();
  StringConsole again_out, again_err;
  EXPECT_EQ(ExtractPackageCommand(request, {again_out, again_err}), kExitFailure);
  EXPECT_NE(
      again_err.text().find("keldor: 3 files exist already in '" + request.folder + "' and were left as they are"),
      std::string::npos)
      << again_err.text();
  EXPECT_EQ(std::count(again_err.text().begin(), again_err.text().end(), '\n'), 1);
}

#ifndef _WIN32

// A write that fails part-way, made real by a limit on the size of any file
// the process writes (a full disk shows the same way). Left on disk: A.DAT
// whole; no piece of B.DAT; C.DAT not begun, since the extract stops.
TEST(InspectLimits, ExtractStopsAtAFailingWriteKeepingWhatItWrote) {
  TempFolder scratch;
  std::vector<uint8_t> big(5000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 251);
  auto built = testing::BuildTestPackage(
      scratch.path(),
      {{"A.DAT", std::vector<uint8_t>(100, 'a')}, {"B.DAT", big}, {"C.DAT", std::vector<uint8_t>(100, 'c')}});
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      1000, 1000
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    StringConsole out, err;
    int status = ExtractPackageCommand({built.path, scratch.path() + "out"}, {out, err});
    bool said = err.text().find("cannot write") != std::string::npos &&
                err.text().find("stopped, the files written so far stay") != std::string::npos;
    _exit(status == kExitFailure && said ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the extract did not fail with its message";
  EXPECT_EQ(FilesIn(scratch.path() + "out"), std::set<std::string>{"A.DAT"});
  EXPECT_EQ(ReadFileBytes(scratch.path() + "out/A.DAT"), std::vector<uint8_t>(100, 'a'));
}

#endif  // _WIN32

}  // namespace
}  // namespace keldor
