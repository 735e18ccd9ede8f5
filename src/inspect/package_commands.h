// The commands that look inside a package: list, verify, extract.
//
// All three open the package without trusting it: a damaged or truncated
// file gives a clear message and the status kExitFailure, never a crash.
#pragma once

#include <functional>
#include <string>

#include "base/exit_codes.h"
#include "platform/console.h"

namespace keldor {

// Where the commands write. Text arrives in the platform's own form (entry
// names already passed through NativeName), so these consoles must not
// convert it again.
struct CommandOutput {
  Console& out;
  Console& err;
};

// The header and one row per index record: name, offset, sizes, ratio and
// what the entry holds. An index whose bodies overlap or do not fill the
// file is refused unless forced: such an index can make one small body
// stand for any number of large entries.
int ListPackageCommand(const std::string& package_path, CommandOutput output, bool force = false);

// Checks the package against the way the builder writes it: one line per
// problem, then a summary. kExitOk only when there is no problem. Deep
// also compresses every entry again and compares the bodies.
int VerifyPackageCommand(const std::string& package_path, CommandOutput output, bool deep = false);

struct ExtractRequest {
  std::string package_path;
  std::string folder;
  bool png = false;  // also write every picture as NAME.png
  // Reads an index whose bodies overlap or do not fill the file, and
  // replaces files that stand in the folder already.
  bool force = false;
  // For tests: called with its temporary path when a file is written whole,
  // just before it is put under its name.
  std::function<void(const std::string& temporary_path)> before_move = {};
};

// Writes every entry's data into the folder (made when missing) under a safe
// and unique form of its name; each file is written beside its name and put
// there when whole, and an interruption deletes the one being written (and
// ends the process as InterruptCleanup says). Refuses what list refuses and files that
// exist already (unless forced); stops, keeping what it wrote, before it
// would write more than the index's unpacked sizes add up to or more than
// the disk has room for.
int ExtractPackageCommand(const ExtractRequest& request, CommandOutput output);

}  // namespace keldor
