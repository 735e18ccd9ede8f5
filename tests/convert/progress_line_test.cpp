// The progress line as the terminal sees it, on a clock the test moves.
#include "convert/progress_line.h"

#include <gtest/gtest.h>

#include <string>

namespace keldor {
namespace {

class ProgressLineTest : public ::testing::Test {
 protected:
  ProgressLine::Clock::time_point now_{};
  std::string terminal_;
  ProgressLine line_{[this](std::string_view text) { terminal_ += text; }, [this] { return now_; }};

  void Advance(int milliseconds) { now_ += std::chrono::milliseconds(milliseconds); }
};

TEST_F(ProgressLineTest, StaysSilentDuringTheFirstSecond) {
  line_.EntryRead(1000);
  Advance(900);
  line_.Redraw();
  line_.Finish();
  EXPECT_EQ(terminal_, "");
}

TEST_F(ProgressLineTest, ShowsEntriesBytesAndTimeThenErasesItselfAtTheEnd) {
  line_.EntryRead(3u << 20);
  line_.EntryRead(1u << 20);
  line_.EntryStored(3u << 20, 1u << 20);
  Advance(2400);
  line_.Redraw();
  const std::string shown = "compressing: 1/2 entries, 3.0 MiB/4.0 MiB, 2 s";
  EXPECT_EQ(terminal_, "\r" + shown);
  terminal_.clear();
  line_.Finish();
  EXPECT_EQ(terminal_, "\r" + std::string(shown.size(), ' ') + "\r");
}

TEST_F(ProgressLineTest, IsErasedBeforeEveryWriteToStandardOutput) {
  Advance(1600);
  line_.EntryRead(2000);
  line_.Redraw();
  const std::string shown = "compressing: 0/1 entries, 0 KiB/2 KiB, 2 s";
  ASSERT_EQ(terminal_, "\r" + shown);
  line_.WithLineErased([this] { terminal_ += "<stdout>"; });
  EXPECT_EQ(terminal_, "\r" + shown + "\r" + std::string(shown.size(), ' ') + "\r<stdout>");
  // Nothing is left to erase: the next write goes straight out.
  terminal_.clear();
  line_.WithLineErased([this] { terminal_ += "<stdout>"; });
  EXPECT_EQ(terminal_, "<stdout>");
}

TEST_F(ProgressLineTest, AShorterLineCoversWhatIsLeftOfALongerOne) {
  Advance(1000);
  line_.EntryRead(1023u << 10);
  line_.Redraw();
  const std::string longer = "compressing: 0/1 entries, 0 KiB/1023 KiB, 1 s";
  ASSERT_EQ(terminal_, "\r" + longer);
  terminal_.clear();
  line_.EntryRead(1u << 10);  // 1.0 MiB: one character less
  line_.Redraw();
  EXPECT_EQ(terminal_, "\rcompressing: 0/2 entries, 0 KiB/1.0 MiB, 1 s ");
  terminal_.clear();
  line_.Finish();
  EXPECT_EQ(terminal_, "\r" + std::string(longer.size(), ' ') + "\r");
}

TEST_F(ProgressLineTest, WithTheWholeJobKnownShowsStoredOfTheTotalTheRateAndTheTimeLeft) {
  line_.SetTotal(4, 8u << 20);
  line_.EntryRead(2u << 20);
  line_.EntryRead(2u << 20);
  Advance(2000);
  line_.Redraw();
  // Read is not stored: the line counts only what is stored.
  EXPECT_EQ(terminal_, "\rcompressing: 0.0/8.0 MiB, 0/4 entries, 2 s");
  terminal_.clear();
  line_.EntryStored(2u << 20, 1u << 20);
  line_.Redraw();
  EXPECT_EQ(terminal_, "\rcompressing: 2.0/8.0 MiB, 1/4 entries, 1.0 MiB/s, 0:06 left");
  terminal_.clear();
  // A game that grew since it was counted: the total follows what is read.
  for (int i = 0; i < 4; ++i) line_.EntryRead(2u << 20);
  line_.Redraw();
  EXPECT_EQ(terminal_, "\rcompressing: 2.0/12.0 MiB, 1/6 entries, 1.0 MiB/s, 0:10 left");
}

}  // namespace
}  // namespace keldor
