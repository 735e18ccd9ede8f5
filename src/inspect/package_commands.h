// The commands that look inside a package: list, verify, extract.
//
// All three open the package without trusting it: a damaged or truncated
// file gives a clear message and the status kCommandFailed, never a crash.
#pragma once

#include <string>

#include "platform/console.h"

namespace keldor {

inline constexpr int kCommandOk = 0;
inline constexpr int kCommandFailed = 1;  // the package is damaged, or a file could not be written
inline constexpr int kCommandUsage = 2;   // the arguments cannot be used

// Where the commands write. Text arrives in the platform's own form (entry
// names already passed through NativeName), so these consoles must not
// convert it again.
struct CommandOutput {
  Console& out;
  Console& err;
};

// The header and one row per index record: name, offset, sizes, ratio and
// what the entry holds.
int ListPackageCommand(const std::string& package_path, CommandOutput output);

// Checks the package against the way the builder writes it: one line per
// problem, then a summary. kCommandOk only when there is no problem.
int VerifyPackageCommand(const std::string& package_path, CommandOutput output);

struct ExtractRequest {
  std::string package_path;
  std::string folder;
  bool png = false;  // also write every picture as NAME.png
};

// Writes every entry's data into the folder (made when missing) under a safe
// and unique form of its name.
int ExtractPackageCommand(const ExtractRequest& request, CommandOutput output);

}  // namespace keldor
