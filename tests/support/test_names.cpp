/*
 * Reduces free text to ASCII letters, digits and single underscores.
 */
#include "support/test_names.h"

namespace keldor::testing {

std::string TestNameOf(std::string_view description) {
  std::string name;
  bool gap = false;
  for (char c : description) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) {
      // Leading and trailing separators leave no underscore: "--a b!" gives "a_b".
      gap = !name.empty();
      continue;
    }
    if (gap) name += '_';
    gap = false;
    name += c;
  }
  return name.empty() ? "unnamed" : name;
}

}  // namespace keldor::testing
