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

}  // namespace

std::optional<std::string> FileScanFirst(std::string_view pattern) {
  OpenScan() = ListDirectory(pattern);
  return FileScanNext();
}

std::optional<std::string> FileScanNext() {
  std::unique_ptr<DirectoryListing>& listing = OpenScan();
  while (listing) {
    std::optional<DirectoryEntry> entry = listing->Next();
    if (!entry) break;
    if (!entry->is_directory) return std::move(entry->name);
  }
  listing.reset();
  return std::nullopt;
}

}  // namespace keldor
