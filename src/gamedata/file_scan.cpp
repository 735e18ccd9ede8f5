#include "gamedata/file_scan.h"

#include <memory>

#include "platform/directory_scan.h"

namespace keldor {

namespace {

// The one scan of the program; none while no scan is open.
std::unique_ptr<DirectoryListing>& OpenScan() {
  static std::unique_ptr<DirectoryListing> listing;
  return listing;
}

// The folder part of the pattern of the scan that is open or ran last, and
// whether that scan's listing failed part-way.
struct ScanRecord {
  std::string folder;
  bool failed = false;
};
ScanRecord& LastScan() {
  static ScanRecord record;
  return record;
}

DirectoryLister& Lister() {
  static DirectoryLister lister = ListDirectory;
  return lister;
}

}  // namespace

std::optional<std::string> FileScanFirst(std::string_view pattern) {
  size_t cut = pattern.find_last_of("\\/");
  LastScan() = {std::string(cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1)), false};
  OpenScan() = Lister()(pattern);
  return FileScanNext();
}

void WarnIfScanFailed(Console& console) {
  if (!LastScan().failed) return;
  console.Write("  Warning: the folder '" + LastScan().folder +
                "' could not be listed to its end; files after the failure were not read\n");
}

void SetDirectoryListerForTests(DirectoryLister lister) { Lister() = lister ? std::move(lister) : ListDirectory; }

std::optional<std::string> FileScanNext() {
  std::unique_ptr<DirectoryListing>& listing = OpenScan();
  while (listing) {
    std::optional<DirectoryEntry> entry = listing->Next();
    if (!entry) {
      LastScan().failed = listing->Failed();
      break;
    }
    if (!entry->is_directory) return std::move(entry->name);
  }
  listing.reset();
  return std::nullopt;
}

}  // namespace keldor
