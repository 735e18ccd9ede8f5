// Wildcard matching as Windows listings do it, the rule of every pattern in
// a settings file.
#pragma once

#include <string>
#include <string_view>

namespace keldor {

// "*" any run, "?" any one character, letters without regard to case as
// Windows folds names (name_case.h); a pattern ending in ".*" also matches a
// name with no dot, as on Windows. Pattern and name are Shift-JIS, matched
// as the UTF-16 units the system holds them in, so "?" takes a double-byte
// character whole and a trail byte is never taken for a letter.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The same over UTF-16 units, for a name that has no Shift-JIS form.
bool MatchesWildcardUnits(std::u16string_view pattern, std::u16string_view name);

}  // namespace keldor
