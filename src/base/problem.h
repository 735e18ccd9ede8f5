// One problem of a run: what happened, where, and how much it weighs. Every
// reader, decoder, the package builder, the driver and the package commands
// hand their problems to one ProblemSink, which counts each and says it in
// the run's own way (console, standard error, a dry run's report).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace keldor {

enum class Weight {
  // The package holds what the game holds, but it is likely not what the
  // settings meant (a COLKEY that matches no picture, an empty item).
  kWarning,
  // The package differs from the game folder: data left out, cut or altered.
  kAltered,
  // The run itself fails.
  kFailure,
};

struct Problem {
  Weight weight = Weight::kAltered;
  // One English sentence without line end; names in it are Shift-JIS bytes
  // as the game and the settings have them.
  std::string what;
  // Where, as far as the one who met it knows: the game file and the entry.
  // The item is the run's to add.
  std::string file;
  std::string entry;
  // Already printed on the console by the one who met it (a reader's
  // "  Skip ..." line), so the console form of the run need not repeat it.
  bool shown = false;
};

class ProblemSink {
 public:
  virtual ~ProblemSink() = default;
  virtual void Report(Problem problem) = 0;
};

// The one reporter: counts every problem by weight and writes its lines.
// Where the lines go is the run's choice:
//   - `errors`: "keldor: PLACE: WHAT" (standard error of a batch run);
//   - `console`: CONSOLE_PREFIX + WHAT, at once (a dry run's report) or held
//     until FlushHeld (the interactive run says them after its item). Lines
//     of problems already shown on the console are left out there unless
//     `console_repeats_shown` (a dry run, whose readers print nowhere).
class ProblemReporter final : public ProblemSink {
 public:
  using LineWriter = std::function<void(std::string_view line)>;
  // Told of every problem as it is counted, with its place, for a run that
  // shows problems in its own way (the page).
  using Watcher = std::function<void(const Problem& problem, std::string_view place)>;
  struct Lines {
    LineWriter console;
    std::string console_prefix = "  ";
    bool console_held = false;
    bool console_repeats_shown = false;
    LineWriter errors;
    Watcher watcher = {};
  };

  ProblemReporter() = default;
  explicit ProblemReporter(Lines lines) : lines_(std::move(lines)) {}

  void Report(Problem problem) override;

  // Where the next problems were met, for the "keldor: PLACE: " lines.
  void SetPlace(std::string place) { place_ = std::move(place); }
  void SetConsolePrefix(std::string prefix) { lines_.console_prefix = std::move(prefix); }
  // Writes the held console lines.
  void FlushHeld();

  size_t count() const { return counts_[0] + counts_[1] + counts_[2]; }
  size_t count(Weight weight) const { return counts_[static_cast<size_t>(weight)]; }

 private:
  Lines lines_;
  std::string place_;
  std::string held_;
  std::array<size_t, 3> counts_{};
};

// 1234567 as "1,234,567".
std::string GroupDigits(uint64_t value);

// "1 problem", "3 problems": a count with its noun.
std::string CountOf(size_t count, std::string_view one, std::string_view many);

}  // namespace keldor
