// The scan of one folder for the files that match a pattern ("*" and "?" in
// its last component, letters without regard to case). Directories never
// come back. The program holds one scan: starting a new one ends the old one,
// so a caller runs its scan to the end before another may start.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/directory_scan.h"

namespace keldor {

// Ends any open scan and starts one over the pattern (a folder path followed
// by a name pattern). Gives the first matching file's own name (no folder),
// or none when nothing matches or the folder cannot be read.
std::optional<std::string> FileScanFirst(std::string_view pattern);

// The next matching file's name, or none when the scan is done (the scan is
// then closed) or no scan is open.
std::optional<std::string> FileScanNext();

// After a scan has run to its end: a warning (two blanks first) naming the
// folder when the system failed to list it to its end, so that a missing
// file is not mistaken for the end of the folder.
void WarnIfScanFailed(Console& console);

// For tests: the listings come from here instead of the system.
using DirectoryLister = std::function<std::unique_ptr<DirectoryListing>(std::string_view pattern)>;
void SetDirectoryListerForTests(DirectoryLister lister);

}  // namespace keldor
