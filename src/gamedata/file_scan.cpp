#include "gamedata/file_scan.h"

#include <memory>

#include "base/cp932.h"
#include "base/shift_jis.h"
#include "platform/directory_scan.h"
#include "platform/game_paths.h"

namespace keldor {

namespace {

// A name as the system has it, shown in Shift-JIS: UTF-8 on POSIX, Shift-JIS
// with carried characters on Windows.
std::string ShownName(std::string_view name) {
  return IsUtf8(name) ? Utf8ToCp932Shown(name) : ShowCarriedCharacters(name);
}

}  // namespace

FileScan::FileScan(std::string_view pattern, GameDisk& disk) {
  const size_t cut = LastSeparator(pattern);  // never the second byte of ソ or 表
  if (cut != std::string_view::npos) folder_ = std::string(pattern.substr(0, cut + 1));
  listing_ = disk.List(pattern);
  if (!listing_ && !folder_.empty()) folder_missing_ = !disk.Exists(folder_);
  // No listing from a folder that is there: nothing matched, or the folder
  // could not be read, which the reader must not take for an empty folder.
  if (!listing_ && !folder_missing_) unreadable_reason_ = disk.FolderError(folder_.empty() ? "." : folder_);
}

std::optional<std::string> FileScan::Next() {
  while (listing_) {
    std::optional<DirectoryEntry> entry = listing_->Next();
    if (!entry) {
      failed_ = listing_->Failed();
      break;
    }
    if (entry->is_directory) continue;
    if (!entry->has_shift_jis_form) {
      left_out_.push_back(ShownName(entry->name));
      continue;
    }
    return std::move(entry->name);
  }
  listing_.reset();
  return std::nullopt;
}

void FileScan::ReportIfFailed(ReaderContext& context) const {
  if (folder_missing_) {
    ReportProblem(context, ProblemKind::kFolderMissing, "the folder '" + folder_ + "' is not there", folder_);
    return;
  }
  if (unreadable_reason_) {
    ReportProblem(context, ProblemKind::kFolderUnreadable,
                  "the folder '" + folder_ + "' cannot be read: " + *unreadable_reason_, folder_);
    return;
  }
  if (!failed_) return;
  ReportProblem(
      context, ProblemKind::kListingCut,
      "Warning: the folder '" + folder_ + "' could not be listed to its end; files after the failure were not read",
      folder_);
}

void WarnLeftOut(ReaderContext& context, const FileScan& scan) {
  for (const std::string& name : scan.LeftOut()) {
    ReportProblem(context, ProblemKind::kEntrySkipped, "Skip '" + name + "': its name has no Shift-JIS form", name,
                  name);
  }
}

}  // namespace keldor
