#include "package/compression_pipeline.h"

#include <lzo/lzo1x.h>

namespace keldor {

namespace {

// Enough queued work to keep every worker busy, without holding a whole
// game's data in memory at once.
constexpr size_t kMaxQueuedEntriesPerWorker = 4;
constexpr size_t kMaxQueuedBytes = 64u << 20;

// LZO's documented worst case for LZO1X output.
size_t CompressBound(size_t input_size) { return input_size + input_size / 16 + 64 + 3; }

}  // namespace

CompressedBody CompressLzo1x999(std::span<const uint8_t> data, std::vector<uint8_t>& work_memory) try {
  if (work_memory.size() < LZO1X_999_MEM_COMPRESS) work_memory.resize(LZO1X_999_MEM_COMPRESS);
  std::vector<uint8_t> body(CompressBound(data.size()));
  lzo_uint packed_size = 0;
  if (lzo1x_999_compress(data.data(), static_cast<lzo_uint>(data.size()), body.data(), &packed_size,
                         work_memory.data()) != LZO_E_OK) {
    return std::nullopt;
  }
  body.resize(packed_size);
  return body;
} catch (const std::bad_alloc&) {
  return std::nullopt;  // like any compressor failure: the entry is dropped
}

CompressionPipeline::CompressionPipeline(size_t workers) {
  for (size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

CompressionPipeline::~CompressionPipeline() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void CompressionPipeline::Submit(std::span<const uint8_t> data) {
  std::optional<std::vector<uint8_t>> copy;
  if (!workers_.empty()) {
    try {
      copy.emplace(data.begin(), data.end());
    } catch (const std::bad_alloc&) {
      // No room for a copy of a large entry: compress it here, from the caller's buffer.
    }
  }
  if (!copy) {
    std::promise<CompressedBody> done;
    done.set_value(CompressLzo1x999(data, inline_work_memory_));
    results_.push_back(done.get_future());
    queued_sizes_.push_back(0);
    return;
  }
  Job job{std::move(*copy), {}};
  results_.push_back(job.result.get_future());
  queued_sizes_.push_back(data.size());
  queued_bytes_ += data.size();
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

bool CompressionPipeline::Full() const {
  return results_.size() >= kMaxQueuedEntriesPerWorker * std::max<size_t>(workers_.size(), 1) ||
         queued_bytes_ >= kMaxQueuedBytes;
}

CompressedBody CompressionPipeline::TakeOldest() {
  CompressedBody body = results_.front().get();
  results_.pop_front();
  queued_bytes_ -= queued_sizes_.front();
  queued_sizes_.pop_front();
  return body;
}

void CompressionPipeline::WorkerLoop() {
  std::vector<uint8_t> work_memory(LZO1X_999_MEM_COMPRESS);
  while (true) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job.result.set_value(CompressLzo1x999(job.data, work_memory));
  }
}

}  // namespace keldor
