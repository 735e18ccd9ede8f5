// The pipeline's memory bound rests on one rule: an entry too large to be
// queued is never copied, but compressed on the calling thread from the
// caller's own buffer once every earlier body has been taken. (A game with
// one 100 MB entry once peaked at three times its size: entry, copy, body.)
#include "package/compression_pipeline.h"

#include <gtest/gtest.h>

#include <thread>

namespace keldor {
namespace {

struct Seen {
  const uint8_t* data = nullptr;
  std::thread::id thread;
};

TEST(CompressionPipeline, LargeEntryWaitsForTheQueueAndIsNotCopied) {
  std::vector<Seen> seen;
  std::mutex seen_mutex;
  auto recording = [&](std::span<const uint8_t> data, std::vector<uint8_t>&) {
    std::lock_guard lock(seen_mutex);
    seen.push_back({data.data(), std::this_thread::get_id()});
    return CompressedBody{std::vector<uint8_t>(1, static_cast<uint8_t>(data.size() & 0xFF))};
  };
  CompressionPipeline pipeline(2, recording);
  ASSERT_EQ(pipeline.workers(), 2u);

  const std::vector<uint8_t> small(1000, 1);
  const std::vector<uint8_t> large(pipeline.max_queued_bytes() + 1, 2);
  ASSERT_TRUE(pipeline.Submit(small));
  EXPECT_FALSE(pipeline.QueueRoomFor(large.size())) << "a large entry waits until every body is taken";
  EXPECT_TRUE(pipeline.QueueRoomFor(small.size()));
  ASSERT_TRUE(static_cast<bool>(pipeline.TakeOldest()));
  ASSERT_TRUE(pipeline.Empty());
  EXPECT_TRUE(pipeline.QueueRoomFor(large.size()));

  ASSERT_TRUE(pipeline.Submit(large));
  CompressedBody body = pipeline.TakeOldest();
  ASSERT_TRUE(static_cast<bool>(body));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].data, small.data()) << "a worker works on its own copy";
  EXPECT_EQ(seen[1].data, large.data()) << "the large entry was copied";
  EXPECT_EQ(seen[1].thread, std::this_thread::get_id());
}

// A failure is a body with its reason, in its place in the order.
TEST(CompressionPipeline, FailureKeepsItsPlaceAndReason) {
  auto failing_on_empty = [](std::span<const uint8_t> data, std::vector<uint8_t>& memory) {
    if (data.empty()) return CompressedBody{Failure{"nothing to compress"}};
    return CompressLzo1x999(data, memory);
  };
  for (size_t workers : {0u, 3u}) {
    SCOPED_TRACE(workers);
    CompressionPipeline pipeline(workers, failing_on_empty);
    const std::vector<uint8_t> data(300, 7);
    ASSERT_TRUE(pipeline.Submit(data));
    ASSERT_TRUE(pipeline.Submit({}));
    ASSERT_TRUE(pipeline.Submit(data));
    EXPECT_TRUE(static_cast<bool>(pipeline.TakeOldest()));
    CompressedBody failed = pipeline.TakeOldest();
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.error(), "nothing to compress");
    EXPECT_TRUE(static_cast<bool>(pipeline.TakeOldest()));
  }
}

}  // namespace
}  // namespace keldor
