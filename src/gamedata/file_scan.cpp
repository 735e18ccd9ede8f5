#include "gamedata/file_scan.h"

#include <memory>

#include "base/cp932.h"
#include "base/shift_jis.h"
#include "platform/directory_scan.h"

namespace keldor {

namespace {

// A name as the system has it, shown in Shift-JIS: UTF-8 on POSIX, Shift-JIS
// with carried characters on Windows.
std::string ShownName(std::string_view name) {
  return IsUtf8(name) ? Utf8ToCp932Shown(name) : ShowCarriedCharacters(name);
}

DirectoryLister& Lister() {
  static DirectoryLister lister = ListDirectory;
  return lister;
}

}  // namespace

FileScan::FileScan(std::string_view pattern) {
  const size_t cut = LastSeparator(pattern);
  if (cut != std::string_view::npos) folder_ = std::string(pattern.substr(0, cut + 1));
  listing_ = Lister()(pattern);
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

void FileScan::WarnIfFailed(Console& console) const {
  if (!failed_) return;
  console.Write("  Warning: the folder '" + folder_ +
                "' could not be listed to its end; files after the failure were not read\n");
}

void WarnLeftOut(ReaderContext& context, const FileScan& scan) {
  for (const std::string& name : scan.LeftOut()) {
    Warn(context, "Skip '" + name + "': its name has no Shift-JIS form");
  }
}

void SetDirectoryListerForTests(DirectoryLister lister) { Lister() = lister ? std::move(lister) : ListDirectory; }

}  // namespace keldor
