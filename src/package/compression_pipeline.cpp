#include "package/compression_pipeline.h"

#include <lzo/lzo1x.h>

#include <algorithm>

namespace keldor {

namespace {

// Enough queued entries to keep every worker busy. Entries of a few KiB
// (a voice folder) are compressed in moments, and each wait for a result
// costs a hand-over between threads: a deeper queue lets the reader run on
// (the byte bound still caps the memory).
constexpr size_t kMaxQueuedEntriesPerWorker = 32;

// LZO's documented worst case for LZO1X output.
size_t CompressBound(size_t input_size) { return input_size + input_size / 16 + 64 + 3; }

CompressedBody Failed(std::string reason) { return Failure{std::move(reason)}; }

}  // namespace

CompressedBody CompressLzo1x999(std::span<const uint8_t> data, std::vector<uint8_t>& work_memory) noexcept try {
  if (work_memory.size() < LZO1X_999_MEM_COMPRESS) work_memory.resize(LZO1X_999_MEM_COMPRESS);
  std::vector<uint8_t> body(CompressBound(data.size()));
  lzo_uint packed_size = 0;
  int result = lzo1x_999_compress(data.data(), static_cast<lzo_uint>(data.size()), body.data(), &packed_size,
                                  work_memory.data());
  if (result != LZO_E_OK) return Failed("LZO1X-999 failed with code " + std::to_string(result));
  body.resize(packed_size);
  return body;
} catch (const std::bad_alloc&) {
  return Failed("out of memory");
}

CompressionPipeline::CompressionPipeline(size_t workers, Compressor compressor) : compressor_(std::move(compressor)) {
  try {
    workers_.reserve(workers);
    for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { WorkerLoop(); });
  } catch (...) {
    // Fewer workers than asked for (none at worst) still do all the work.
  }
}

CompressionPipeline::~CompressionPipeline() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool CompressionPipeline::QueueRoomFor(size_t size) const {
  // An entry too large to be copied waits for every earlier body to be taken.
  if (size > max_queued_bytes()) return order_.empty();
  return order_.empty() || queued_bytes_ + size <= max_queued_bytes();
}

bool CompressionPipeline::Submit(std::span<const uint8_t> data) noexcept {
  std::shared_ptr<Job> job;
  try {
    job = std::make_shared<Job>();
    order_.push_back(job);
  } catch (...) {
    return false;
  }
  if (!workers_.empty() && data.size() <= max_queued_bytes()) {
    try {
      job->data.assign(data.begin(), data.end());
      std::lock_guard lock(mutex_);
      jobs_.push_back(job);
      job->queued_bytes = data.size();
      queued_bytes_ += data.size();
      wake_.notify_one();
      return true;
    } catch (...) {
      // No room for the copy: compress here, from the caller's buffer.
      std::vector<uint8_t>().swap(job->data);
    }
  }
  CompressedBody body = compressor_(data, inline_work_memory_);
  std::lock_guard lock(mutex_);
  job->body = std::move(body);
  job->done = true;
  return true;
}

bool CompressionPipeline::Full() const {
  return order_.size() >= kMaxQueuedEntriesPerWorker * std::max<size_t>(workers_.size(), 1) ||
         queued_bytes_ >= max_queued_bytes();
}

CompressedBody CompressionPipeline::TakeOldest() {
  std::shared_ptr<Job> job = std::move(order_.front());
  order_.pop_front();
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&job] { return job->done; });
  queued_bytes_ -= job->queued_bytes;
  return std::move(job->body);
}

void CompressionPipeline::WorkerLoop() noexcept {
  std::vector<uint8_t> work_memory;  // the compressor sizes it, and reports when it cannot
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    std::shared_ptr<Job> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    CompressedBody body = compressor_(job->data, work_memory);
    std::vector<uint8_t>().swap(job->data);
    lock.lock();
    job->body = std::move(body);
    job->done = true;
    finished_.notify_all();
  }
}

}  // namespace keldor
