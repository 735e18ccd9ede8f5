// The one self-updating line on a terminal's standard error that shows how a
// long conversion goes on: with the whole job's size known beforehand, bytes
// and entries stored of the whole, the rate and the time left; without it,
// entries stored of entries read, bytes, elapsed time. The console text on standard output stays exactly what it would
// be without it: the line is erased before anything is written there.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "package/build_observer.h"
#include "platform/console.h"

namespace keldor {

class ProgressLine final : public BuildObserver {
 public:
  using Clock = std::chrono::steady_clock;
  using Writer = std::function<void(std::string_view)>;

  // Short runs show no line at all: it would only flicker.
  static constexpr Clock::duration kQuietStart = std::chrono::seconds(1);

  // `write_terminal` reaches the terminal (standard error); `now` is the clock.
  explicit ProgressLine(Writer write_terminal, std::function<Clock::time_point()> now = Clock::now);
  ~ProgressLine() override;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Redraws the line every `period` from a thread of its own, so that the
  // time goes on while the last bodies are being compressed.
  void StartTicking(Clock::duration period);
  // Stops the ticking and erases the line: nothing of it stays on the screen.
  void Finish();

  // The whole job, as a dry run counted it (beside the conversion, from any
  // thread): the line then measures what is stored against it, and never
  // runs ahead of the work.
  void SetTotal(size_t entries, uint64_t bytes);

  void EntryRead(uint64_t unpacked_size) override;
  void EntryStored(uint64_t unpacked_size, uint64_t packed_size) override;

  // Draws the line anew once the run has gone on longer than kQuietStart.
  void Redraw();
  // Runs `write` (a write to standard output) with the line erased.
  void WithLineErased(const std::function<void()>& write);

 private:
  std::string Text(Clock::time_point now) const;
  void EraseLocked();
  void TickLoop(Clock::duration period);

  Writer write_terminal_;
  std::function<Clock::time_point()> now_;
  Clock::time_point start_;
  mutable std::mutex mutex_;
  size_t entries_read_ = 0;
  size_t entries_stored_ = 0;
  uint64_t bytes_read_ = 0;
  uint64_t bytes_stored_ = 0;
  uint64_t bytes_packed_ = 0;
  std::optional<size_t> total_entries_;
  uint64_t total_bytes_ = 0;
  size_t shown_length_ = 0;  // of the line now on the screen; 0 when none is
  std::condition_variable stop_wake_;
  bool stopping_ = false;
  std::thread ticker_;
  // When the ticker could not start, the line is drawn as entries are stored,
  // at most once in this period.
  std::optional<Clock::duration> store_draw_period_;
  std::optional<Clock::time_point> last_store_draw_;
};

// Standard output for a run that shows a progress line: every write erases
// the line first.
class ProgressConsole final : public Console {
 public:
  ProgressConsole(Console& output, ProgressLine& line) : output_(output), line_(line) {}
  void Write(std::string_view cp932_text) override {
    line_.WithLineErased([&] { output_.Write(cp932_text); });
  }
  void WriteNative(std::string_view native_text) override {
    line_.WithLineErased([&] { output_.WriteNative(native_text); });
  }
  std::optional<std::string> WriteFailure() const override { return output_.WriteFailure(); }

 private:
  Console& output_;
  ProgressLine& line_;
};

}  // namespace keldor
