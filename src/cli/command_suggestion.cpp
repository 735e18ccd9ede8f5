/*
 * Guesses which command a mistyped word meant by scoring it against the list with an edit distance
 * and keeping the closest within the limit.
 */
#include "cli/command_suggestion.h"

#include <algorithm>
#include <vector>

namespace keldor {

namespace {

constexpr size_t kMaxEdits = 2;

}  // namespace

size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j]: the edits from a's first i bytes to b's first j bytes.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  // Against an empty prefix, the cost is one edit per byte of the other word.
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Swapped neighbours cost one edit, not two: "ocnvert" is one away from "convert".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::optional<std::string> MistypedCommand(std::string_view word, std::span<const std::string_view> commands,
                                           bool names_something) {
  if (word.empty() || names_something || word.find_first_of("./\\") != std::string_view::npos) return std::nullopt;
  std::optional<std::string> best;
  // Starting one above the limit lets the strict comparison reject distance 3 and keep the earlier
  // command on a tie.
  size_t best_distance = kMaxEdits + 1;
  for (std::string_view command : commands) {
    const size_t distance = EditDistance(word, command);
    if (distance < best_distance) {
      best_distance = distance;
      best = std::string(command);
    }
  }
  return best;
}

}  // namespace keldor
