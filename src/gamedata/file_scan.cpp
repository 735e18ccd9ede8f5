#include "gamedata/file_scan.h"

#include <memory>

#include "base/shift_jis.h"
#include "platform/directory_scan.h"

namespace keldor {

FileScan::FileScan(std::string_view pattern, GameFolders& folders) {
  const size_t cut = LastSeparator(pattern);  // never the second byte of ソ or 表
  if (cut != std::string_view::npos) folder_ = std::string(pattern.substr(0, cut + 1));
  listing_ = folders.List(pattern);
}

std::optional<std::string> FileScan::Next() {
  while (listing_) {
    std::optional<DirectoryEntry> entry = listing_->Next();
    if (!entry) {
      failed_ = listing_->Failed();
      break;
    }
    if (!entry->is_directory) return std::move(entry->name);
  }
  listing_.reset();
  return std::nullopt;
}

void FileScan::WarnIfFailed(Console& console) const {
  if (!failed_) return;
  console.Write("  Warning: the folder '" + folder_ +
                "' could not be listed to its end; files after the failure were not read\n");
}

}  // namespace keldor
