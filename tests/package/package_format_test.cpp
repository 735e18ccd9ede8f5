// The engine revision as the echo writes it ("3216A") and as the settings
// reader takes it back when a user copies it into RUNVERS.
#include "package/package_format.h"

#include <gtest/gtest.h>

namespace keldor {
namespace {

TEST(RunVerText, EveryRevisionWithALetterReadsBackAsItself) {
  for (int runvers = kLowestRunvers; runvers <= kHighestRunvers; ++runvers) {
    if (runvers % 100 > 'Z' - '@') continue;  // no capital letter stands for such a remainder
    const std::string text = RunVerText(static_cast<int16_t>(runvers));
    EXPECT_EQ(RunversOfRunVerText(text), runvers) << text;
  }
  EXPECT_EQ(RunVerText(1600), "3216@");
  EXPECT_EQ(RunVerText(1713), "3217M");
  EXPECT_EQ(RunVerText(1715), "(1715)");
  EXPECT_EQ(RunversOfRunVerText("3217m"), 1713);
  EXPECT_EQ(RunversOfRunVerText("3299Z"), 9926);  // read back even outside the range, for the reason to name it
  for (const char* other : {"3216", "3216AB", "3316A", "32x6A", "3216[", "(1715)", ""}) {
    EXPECT_FALSE(RunversOfRunVerText(other)) << other;
  }
  EXPECT_EQ(RunversRange("-"), "1600-1714");
}

}  // namespace
}  // namespace keldor
