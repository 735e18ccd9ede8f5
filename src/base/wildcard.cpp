/*
 * Matches names against "*" and "?" patterns without recursion; the byte-string form converts both
 * sides to UTF-16 units and hands them to the same matcher.
 */
#include "base/wildcard.h"

#include "base/name_case.h"

namespace keldor {

namespace {

bool Match(std::u16string_view pattern, std::u16string_view name) {
  // Iterative matcher with one backtrack point for the last "*" seen.
  size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || UpperNameUnit(pattern[p]) == UpperNameUnit(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::u16string_view::npos) {
      // On a mismatch the last "*" takes one more unit and matching restarts after it; earlier
      // stars need no retry.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesWildcardUnits(std::u16string_view pattern, std::u16string_view name) {
  if (Match(pattern, name)) return true;
  // "NAME.*" also takes "NAME", and "*.*" everything, as Windows listings do.
  if (pattern.ends_with(u".*") && name.find(u'.') == std::u16string_view::npos) {
    // "README.*" fails on "README" at the dot, so the pattern is tried again as "README".
    return Match(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  return MatchesWildcardUnits(NameUnits(pattern), NameUnits(name));
}

}  // namespace keldor
