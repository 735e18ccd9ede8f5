// The scan of one folder for the files that match a pattern ("*" and "?" in
// its last component, letters without regard to case). Directories never
// come back. Each scan owns its listing, so scans may nest or interleave.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/reader_context.h"
#include "platform/directory_scan.h"
#include "platform/game_disk.h"

namespace keldor {

class FileScan {
 public:
  // Starts the scan over the pattern (a folder path followed by a name
  // pattern) on the disk. A folder that cannot be read gives no names.
  explicit FileScan(std::string_view pattern, GameDisk& disk = SystemGameDisk());

  // The next matching file's own name (no folder), or none when the scan is
  // done; the listing is then closed. A file whose name has no Shift-JIS form
  // is passed over and kept in LeftOut().
  std::optional<std::string> Next();

  // The files passed over so far for a name without a Shift-JIS form, each
  // shown in Shift-JIS with "<U+XXXX>" for what has none.
  const std::vector<std::string>& LeftOut() const { return left_out_; }

  // After the scan has run to its end: a warning (two blanks first) naming
  // the folder when the system failed to list it to its end, so that a
  // missing file is not mistaken for the end of the folder; a problem when
  // the folder itself is not there or cannot be read (rather than holding
  // no match).
  void ReportIfFailed(ReaderContext& context) const;

 private:
  std::string folder_;
  bool folder_missing_ = false;
  std::optional<std::string> unreadable_reason_;  // the system's words
  std::unique_ptr<DirectoryListing> listing_;
  std::vector<std::string> left_out_;
  bool failed_ = false;
};

// Warns of each file the scan passed over for a name without a Shift-JIS
// form: the package could not name it, so it is left out, never stored
// under a name with "?" in it.
void WarnLeftOut(ReaderContext& context, const FileScan& scan);

}  // namespace keldor
