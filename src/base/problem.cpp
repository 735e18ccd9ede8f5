#include "base/problem.h"

namespace keldor {

void ProblemReporter::Report(Problem problem) {
  ++counts_[static_cast<size_t>(problem.weight)];
  if (lines_.watcher) lines_.watcher(problem, place_);
  if (lines_.errors) {
    lines_.errors("keldor: " + (place_.empty() ? std::string() : place_ + ": ") + problem.what + "\n");
  }
  if (!lines_.console || (problem.shown && !lines_.console_repeats_shown)) return;
  const std::string line = lines_.console_prefix + problem.what + "\n";
  if (lines_.console_held) {
    held_ += line;
  } else {
    lines_.console(line);
  }
}

void ProblemReporter::FlushHeld() {
  if (held_.empty() || !lines_.console) return;
  lines_.console(held_);
  held_.clear();
}

std::string GroupDigits(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string CountOf(size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace keldor
