// Wildcard matching as Windows listings do it, the rule of every pattern in
// a settings file.
#pragma once

#include <string_view>

namespace keldor {

// "*" any run, "?" any one byte, ASCII letters without regard to case; a
// pattern ending in ".*" also matches a name with no dot, as on Windows.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace keldor
