// LZO1X-999 is by far the slowest step of a conversion, and every entry is
// compressed on its own, so the entries are compressed on worker threads
// while the readers go on. Results are taken in the order the entries were
// submitted, so the package is byte for byte what one thread would make.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace keldor {

// One entry's body, or none when the compressor failed.
using CompressedBody = std::optional<std::vector<uint8_t>>;

// Compresses with LZO1X-999 into a fresh buffer sized for the worst case.
CompressedBody CompressLzo1x999(std::span<const uint8_t> data, std::vector<uint8_t>& work_memory);

class CompressionPipeline {
 public:
  // No workers: every entry is compressed when it is submitted.
  explicit CompressionPipeline(size_t workers);
  ~CompressionPipeline();
  CompressionPipeline(const CompressionPipeline&) = delete;
  CompressionPipeline& operator=(const CompressionPipeline&) = delete;

  void Submit(std::span<const uint8_t> data);
  // Whether so much is queued that the caller should take results first.
  bool Full() const;
  bool Empty() const { return results_.empty(); }
  // The body of the oldest entry submitted and not yet taken; waits for it.
  CompressedBody TakeOldest();

 private:
  struct Job {
    std::vector<uint8_t> data;
    std::promise<CompressedBody> result;
  };

  void WorkerLoop();

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::deque<std::future<CompressedBody>> results_;
  std::deque<size_t> queued_sizes_;
  size_t queued_bytes_ = 0;
  std::vector<uint8_t> inline_work_memory_;
};

}  // namespace keldor
