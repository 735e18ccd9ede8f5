// LZO1X-999 is by far the slowest step of a conversion, and every entry is
// compressed on its own, so the entries are compressed on worker threads
// while the readers go on. Results are taken in the order the entries were
// submitted, so the package is byte for byte what one thread would make.
//
// Memory: a worker needs its own copy of an entry, since the caller's buffer
// is gone when Submit returns. The copies queued at once stay within
// max_queued_bytes() (4 MiB per worker), and each gives a body of at most
// LZO's worst case of its size, so queued work holds at most about twice
// that (plus one LZO work memory of 448 KiB per worker). An entry larger
// than the bound is never copied: the caller takes every result first
// (QueueRoomFor says when) and the entry is then compressed on the calling
// thread from the caller's buffer, so it adds only its own body. A
// conversion on w workers whose largest entry has n bytes thus holds about
// 2 x 4 MiB x w + 2 x n bytes for entries and bodies.
//
// Failures never escape as exceptions: a worker that cannot be started
// leaves fewer workers (none: all on the calling thread), a copy that cannot
// be had makes the entry compress on the calling thread, and a compressor
// that fails or runs out of memory gives a body with the reason instead.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"

namespace keldor {

// One entry's body, or why there is none.
using CompressedBody = Result<std::vector<uint8_t>>;

// A compressor is given the data and a work memory buffer of its thread
// (sized by the compressor itself); it must not throw.
using Compressor = std::function<CompressedBody(std::span<const uint8_t>, std::vector<uint8_t>& work_memory)>;

// Compresses with LZO1X-999 into a fresh buffer sized for the worst case.
[[nodiscard]] CompressedBody CompressLzo1x999(std::span<const uint8_t> data,
                                              std::vector<uint8_t>& work_memory) noexcept;

class CompressionPipeline {
 public:
  // Each worker has room for a few entries of an ordinary game queued for
  // it, and no more: what waits beyond that only holds memory.
  static constexpr size_t kQueuedBytesPerWorker = 4u << 20;

  // No workers: every entry is compressed when it is submitted.
  explicit CompressionPipeline(size_t workers, Compressor compressor = CompressLzo1x999);
  // Workers stop after the entry in their hands; what is queued is dropped.
  ~CompressionPipeline();
  CompressionPipeline(const CompressionPipeline&) = delete;
  CompressionPipeline& operator=(const CompressionPipeline&) = delete;

  size_t workers() const { return workers_.size(); }
  // The most the copies queued at once may hold: kQueuedBytesPerWorker for
  // each worker (one's worth when there is none).
  size_t max_queued_bytes() const { return kQueuedBytesPerWorker * std::max<size_t>(workers_.size(), 1); }

  // Whether an entry of this size can be submitted without passing the
  // memory bound; when not, the caller takes results first.
  bool QueueRoomFor(size_t size) const;
  // False only when the entry could not even be recorded (out of memory);
  // the pipeline is unchanged then.
  [[nodiscard]] bool Submit(std::span<const uint8_t> data) noexcept;
  // Whether so much is queued that the caller should take results first.
  bool Full() const;
  bool Empty() const { return order_.empty(); }
  // The body of the oldest entry submitted and not yet taken; waits for it.
  [[nodiscard]] CompressedBody TakeOldest();

 private:
  struct Job {
    std::vector<uint8_t> data;  // the worker's copy
    size_t queued_bytes = 0;
    bool done = false;  // guarded by mutex_
    CompressedBody body = Failure{"not compressed yet"};
  };

  void WorkerLoop() noexcept;

  Compressor compressor_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::deque<std::shared_ptr<Job>> jobs_;  // waiting for a worker
  bool stopping_ = false;
  std::deque<std::shared_ptr<Job>> order_;  // every entry not yet taken, oldest first
  size_t queued_bytes_ = 0;
  std::vector<uint8_t> inline_work_memory_;
};

}  // namespace keldor
