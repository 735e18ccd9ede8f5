#include "convert/progress_line.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace keldor {

namespace {

std::string Bytes(uint64_t bytes) {
  constexpr double kMiB = 1024.0 * 1024.0;
  if (bytes < (1u << 20)) return FormatText("%.0f KiB", static_cast<double>(bytes) / 1024.0);
  return FormatText("%.1f MiB", static_cast<double>(bytes) / kMiB);
}

// Done of the whole in the whole's unit: "2.0/8.0 MiB".
std::string BytesOf(uint64_t done, uint64_t total) {
  constexpr double kMiB = 1024.0 * 1024.0;
  if (total < (1u << 20)) {
    return FormatText("%.0f/%.0f KiB", static_cast<double>(done) / 1024.0, static_cast<double>(total) / 1024.0);
  }
  return FormatText("%.1f/%.1f MiB", static_cast<double>(done) / kMiB, static_cast<double>(total) / kMiB);
}

double Seconds(ProgressLine::Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

}  // namespace

ProgressLine::ProgressLine(Writer write_terminal, std::function<Clock::time_point()> now)
    : write_terminal_(std::move(write_terminal)), now_(std::move(now)), start_(now_()) {}

ProgressLine::~ProgressLine() { Finish(); }

void ProgressLine::StartTicking(Clock::duration period) {
  if (ticker_.joinable()) return;
  try {
    ticker_ = std::thread([this, period] { TickLoop(period); });
  } catch (const std::system_error&) {
    // No thread to be had (a build without threads, a system at its limit):
    // the line is drawn as the entries are stored instead, and the
    // conversion goes on as it would without it.
    store_draw_period_ = period;
  }
}

void ProgressLine::Finish() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_wake_.notify_all();
  if (ticker_.joinable()) ticker_.join();
  std::lock_guard lock(mutex_);
  EraseLocked();
}

void ProgressLine::TickLoop(Clock::duration period) {
  std::unique_lock lock(mutex_);
  while (!stop_wake_.wait_for(lock, period, [this] { return stopping_; })) {
    lock.unlock();
    Redraw();
    lock.lock();
  }
}

void ProgressLine::SetTotal(size_t entries, uint64_t bytes) {
  std::lock_guard lock(mutex_);
  total_entries_ = entries;
  total_bytes_ = bytes;
}

void ProgressLine::EntryRead(uint64_t unpacked_size) {
  std::lock_guard lock(mutex_);
  ++entries_read_;
  bytes_read_ += unpacked_size;
}

void ProgressLine::EntryStored(uint64_t unpacked_size, uint64_t packed_size) {
  {
    std::lock_guard lock(mutex_);
    ++entries_stored_;
    bytes_stored_ += unpacked_size;
    bytes_packed_ += packed_size;
  }
  if (!store_draw_period_) return;
  // As often as the ticker would draw, not once an entry.
  const Clock::time_point now = now_();
  if (last_store_draw_ && now - *last_store_draw_ < *store_draw_period_) return;
  last_store_draw_ = now;
  Redraw();
}

std::string ProgressLine::Text(Clock::time_point now) const {
  // Short enough for an 80-column terminal: a wrapped line could not be erased with "\r".
  const double seconds = Seconds(now - start_);
  if (total_entries_) {
    // A game that changed since it was counted may give more than the count.
    const uint64_t total = std::max(total_bytes_, bytes_read_);
    const size_t entries = std::max(*total_entries_, entries_read_);
    const double rate = seconds > 0 ? static_cast<double>(bytes_stored_) / seconds : 0;
    std::string text =
        FormatText("compressing: %s, %zu/%zu entries", BytesOf(bytes_stored_, total).c_str(), entries_stored_, entries);
    if (rate <= 0) return text + FormatText(", %.0f s", seconds);
    const auto left = static_cast<uint64_t>(static_cast<double>(total - bytes_stored_) / rate + 0.5);
    return text + FormatText(", %s/s, %llu:%02llu left", Bytes(static_cast<uint64_t>(rate)).c_str(), Ull(left / 60),
                             Ull(left % 60));
  }
  return FormatText("compressing: %zu/%zu entries, %s/%s, %.0f s", entries_stored_, entries_read_,
                    Bytes(bytes_stored_).c_str(), Bytes(bytes_read_).c_str(), seconds);
}

void ProgressLine::Redraw() {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  const Clock::time_point now = now_();
  if (now - start_ < kQuietStart) return;
  std::string text = Text(now);
  const size_t length = text.size();
  // Blanks cover what is left of a longer line drawn before.
  if (length < shown_length_) text.append(shown_length_ - length, ' ');
  write_terminal_("\r" + text);
  shown_length_ = std::max(length, shown_length_);
}

void ProgressLine::EraseLocked() {
  if (shown_length_ == 0) return;
  write_terminal_("\r" + std::string(shown_length_, ' ') + "\r");
  shown_length_ = 0;
}

void ProgressLine::WithLineErased(const std::function<void()>& write) {
  std::lock_guard lock(mutex_);
  EraseLocked();
  write();
}

}  // namespace keldor
