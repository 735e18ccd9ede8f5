// Replays the fuzz corpus (seeds and every reproducer a fuzzer found) through
// the fuzz entries: each file must pass without a crash, and under the
// sanitizer build without a memory fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "support/fuzz_entries.h"
#include "support/temp_folder.h"

namespace keldor::testing {

// Failures name the target rather than dumping its bytes.
void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << target.name; }

namespace {

class FuzzCorpusTest : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzCorpusTest, EveryFileReplaysCleanly) {
  const std::filesystem::path folder =
      std::filesystem::path(KELDOR_SOURCE_DIR) / "tests" / "fuzz_corpus" / std::string(GetParam().name);
#ifdef _WIN32
  // The source tree is a Unix path; under Wine it may not be reachable as given.
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "corpus not reachable: " << folder.string();
#endif
  int files = 0;
  for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(file.path().filename().string());
    GetParam().run(ReadFileBytes(file.path()));
    ++files;
  }
  EXPECT_GT(files, 0) << "no corpus in " << folder.string();
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusTest, ::testing::ValuesIn(kFuzzTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& target) {
                           return std::string(target.param.name);
                         });

}  // namespace
}  // namespace keldor::testing
