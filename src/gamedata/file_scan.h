// The scan of one folder for the files that match a pattern ("*" and "?" in
// its last component, letters without regard to case). Directories never
// come back. Each scan owns its listing, so scans may nest or interleave.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gamedata/game_folders.h"
#include "platform/console.h"
#include "platform/directory_scan.h"

namespace keldor {

class FileScan {
 public:
  // Starts the scan over the pattern (a folder path followed by a name
  // pattern). A folder that cannot be read gives no names.
  explicit FileScan(std::string_view pattern, GameFolders& folders = DiskGameFolders());

  // The next matching file's own name (no folder), or none when the scan is
  // done; the listing is then closed.
  std::optional<std::string> Next();

  // After the scan has run to its end: a warning (two blanks first) naming
  // the folder when the system failed to list it to its end, so that a
  // missing file is not mistaken for the end of the folder.
  void WarnIfFailed(Console& console) const;

 private:
  std::string folder_;
  std::unique_ptr<DirectoryListing> listing_;
  bool failed_ = false;
};

}  // namespace keldor
