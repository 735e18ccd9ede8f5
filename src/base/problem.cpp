#include "base/problem.h"

namespace keldor {

void ProblemReporter::Report(Problem problem) {
  counts_.Add(problem.weight());
  const std::string sentence = problem.Sentence();
  if (lines_.errors) {
    lines_.errors("keldor: " + (place_.empty() ? std::string() : place_ + ": ") + sentence + "\n");
  }
  if (lines_.console) lines_.console(lines_.console_prefix + sentence + "\n");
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
