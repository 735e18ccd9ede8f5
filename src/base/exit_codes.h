// The program's exit statuses, one set for every command: scripts tell a
// damaged input from a mistyped command line by them.
#pragma once

namespace keldor {

inline constexpr int kExitOk = 0;
// The work failed: bad settings, a damaged package, a file that could not be
// written, or problems under --strict.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;  // the arguments cannot be used
// A fault of the program itself (an exception no part of it expected), as
// sysexits' EX_SOFTWARE.
inline constexpr int kExitInternalError = 70;

}  // namespace keldor
