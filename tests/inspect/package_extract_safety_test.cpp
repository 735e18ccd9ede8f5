// Extract against the shapes that used to cost it dearly or leave a wrong
// file: many entries of one name, a body that claims gigabytes, and an
// extract cut short by a signal or a full disk. The rule: a file under an
// entry's name is whole or not there, and a file replaced stays until its
// successor is whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "inspect/extract_names.h"
#include "inspect/package_commands.h"
#include "package/package_reader.h"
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

using testing::ReadFileBytes;
using testing::StringConsole;
using testing::TempFolder;

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Each claim of a name already handed out thousands of times looks at a few
// names, not at every number before it (which made 32,767 entries of one
// name take ten minutes). The names stay those of the search from the start.
TEST(UniqueNamesCost, ClaimsOfOneNameLookAtAFewNamesEach) {
  size_t looks = 0;
  UniqueNames names([&looks](std::string_view cp932) {
    ++looks;
    return std::string(cp932);
  });
  constexpr unsigned kClaims = 3000;
  for (unsigned i = 1; i <= kClaims; ++i) {
    const std::string expected = i == 1 ? "A.TXT" : "A~" + std::to_string(i) + ".TXT";
    ASSERT_EQ(names.Claim("A.TXT"), expected);
  }
  EXPECT_LT(looks, 10 * size_t{kClaims});
}

TEST(UniqueNamesCost, ANameTakenInBetweenIsPassedOver) {
  UniqueNames names;
  EXPECT_EQ(names.Claim("B.DAT"), "B.DAT");
  EXPECT_EQ(names.Claim("B.DAT"), "B~2.DAT");
  EXPECT_EQ(names.Claim("B~3.DAT"), "B~3.DAT");
  EXPECT_EQ(names.Claim("b~4.dat"), "b~4.dat");
  EXPECT_EQ(names.Claim("B.DAT"), "B~5.DAT");
  EXPECT_EQ(names.Claim("B.DAT", ".png"), "B~6.DAT");
  EXPECT_EQ(names.Claim("B.DAT"), "B~7.DAT");
}

#ifndef _WIN32

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Runs the body in a child process with its standard output in the file;
// the child's wait status.
int RunInChild(const std::function<int()>& body, const std::string& output_path) {
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (!freopen(output_path.c_str(), "w", stdout)) _exit(120);
    const int code = body();
    fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

std::string TextOf(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Sixteen MiB of random bytes that say they unpack to 4 GiB: the stream
// breaks at once, so unpacking it must cost what it yields, not the claim.
// Run under a limit of 1 GiB of address space, where reserving the claim
// fails.
TEST(UnpackMemory, ABodyClaimingGigabytesCostsWhatItsStreamYields) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory does not fit under the limit";
  std::vector<uint8_t> body(size_t{16} << 20);
  std::mt19937 random(32);
  for (uint8_t& byte : body) byte = static_cast<uint8_t>(random());
  TempFolder scratch;
  const int status = RunInChild(
      [&] {
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = rlim_t{1} << 30;
        if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
        UnpackedBody unpacked = UnpackBody(body, 0xFFFFFFFFu);
        if (unpacked) return 4;
        return unpacked.kind() == ErrorKind::kNotLzo ? 0 : 5;
      },
      scratch.path() + "out.txt");
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: no limit, 4: unpacked, 5: another failure (out of memory)";
}

class ExtractSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = std::vector<uint8_t>(size_t{200} << 10);
    for (size_t i = 0; i < data_.size(); ++i) data_[i] = static_cast<uint8_t>(i * 7 + i / 251);
    package_ = testing::BuildTestPackage(source_.path(), {{"SCENE.TXT", data_}}).path;
    target_.Write("SCENE.TXT", "the file that stood there before");
  }

  ExtractRequest Request() const {
    ExtractRequest request;
    request.package_path = package_;
    request.folder = target_.path();
    request.force = true;
    return request;
  }

  void ExpectOldFileAlone() const {
    EXPECT_EQ(FilesIn(target_.path()), std::set<std::string>{"SCENE.TXT"});
    EXPECT_EQ(ReadFileBytes(target_.path() + "SCENE.TXT"), Bytes("the file that stood there before"));
  }

  TempFolder source_;
  TempFolder target_;
  std::string package_;
  std::vector<uint8_t> data_;
};

TEST_F(ExtractSafetyTest, ForceReplacesOnlyWithTheWholeFile) {
  ExtractRequest request = Request();
  bool old_file_there = false;
  request.before_move = [&](const std::string&) {
    old_file_there = ReadFileBytes(target_.path() + "SCENE.TXT") == Bytes("the file that stood there before");
  };
  StringConsole out, err;
  EXPECT_EQ(ExtractPackageCommand(request, {out, err}), kExitOk) << err.text();
  EXPECT_TRUE(old_file_there);
  EXPECT_EQ(FilesIn(target_.path()), std::set<std::string>{"SCENE.TXT"});
  EXPECT_EQ(ReadFileBytes(target_.path() + "SCENE.TXT"), data_);
}

// A disk that fills up, made real by a limit on the size of any file the
// process writes: the file that stood there stays, nothing cut is left.
TEST_F(ExtractSafetyTest, FullDiskLeavesTheFileThatStoodThere) {
  TempFolder scratch;
  const int status = RunInChild(
      [&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = 64 << 10;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        StringConsole out, err;
        return ExtractPackageCommand(Request(), {out, err});
      },
      scratch.path() + "out.txt");
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), kExitFailure);
  ExpectOldFileAlone();
}

struct InterruptCase {
  const char* name;
  int signal_number;
  int exit_status;
};

class ExtractInterruptTest : public ExtractSafetyTest, public ::testing::WithParamInterface<InterruptCase> {};

// Interrupted at the last moment the file is whole but not yet in place:
// the temporary file goes, the file that stood there stays, and the status
// and the line are an interrupted extract's.
TEST_P(ExtractInterruptTest, InterruptDeletesTheFileBeingWritten) {
  const int signal_number = GetParam().signal_number;
  struct sigaction inherited {};
  if (sigaction(signal_number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
    GTEST_SKIP() << GetParam().name << " is ignored by whoever started the tests";
  }
  TempFolder scratch;
  const int status = RunInChild(
      [&] {
        ExtractRequest request = Request();
        request.before_move = [signal_number](const std::string&) { raise(signal_number); };
        StringConsole out, err;
        (void)ExtractPackageCommand(request, {out, err});
        return 4;
      },
      scratch.path() + "out.txt");
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), GetParam().exit_status);
  EXPECT_EQ(TextOf(scratch.path() + "out.txt"),
            "  Extraction interrupted: the file being written is deleted, the files written before it stay\n");
  ExpectOldFileAlone();
}

INSTANTIATE_TEST_SUITE_P(Signals, ExtractInterruptTest,
                         ::testing::Values(InterruptCase{"SIGINT", SIGINT, 130},
                                           InterruptCase{"SIGTERM", SIGTERM, 143}),
                         [](const auto& row) { return std::string(row.param.name); });

#endif  // _WIN32

}  // namespace
}  // namespace keldor
