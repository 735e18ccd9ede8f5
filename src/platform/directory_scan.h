// One folder's listing, filtered by a pattern with "*" and "?" in its last
// component. This is the operating system's enumeration; the rules of what a
// scan returns (no directories; each scan with a listing of its own, so
// scans may nest) live above it, in gamedata/file_scan.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/name_case.h"

namespace keldor {

struct DirectoryEntry {
  // The entry's own name, without folder, in Shift-JIS as the game knows it;
  // for a name without a Shift-JIS form, the name as the system has it.
  std::string name;
  bool is_directory = false;
  bool has_shift_jis_form = true;
};

class DirectoryListing {
 public:
  virtual ~DirectoryListing() = default;
  // The next matching entry, or none when the listing is done.
  virtual std::optional<DirectoryEntry> Next() = 0;
  // Whether the listing ended early because the system could not read the
  // folder to its end: the entries after that point are missing.
  virtual bool Failed() const { return false; }
};

// A listing read in full beforehand (every form sorts its names first).
class ListedEntries final : public DirectoryListing {
 public:
  ListedEntries(std::vector<DirectoryEntry> entries, bool failed) : entries_(std::move(entries)), failed_(failed) {}
  std::optional<DirectoryEntry> Next() override {
    if (next_ >= entries_.size()) return std::nullopt;
    return entries_[next_++];
  }
  bool Failed() const override { return failed_; }

 private:
  std::vector<DirectoryEntry> entries_;
  bool failed_;
  size_t next_ = 0;
};

// An entry and where it stands in the one listing order (base/name_case.h):
// every form sorts its entries above the system call, so a FAT card, a
// network share or Wine list a folder as NTFS does.
struct KeyedEntry {
  ListingKey key;
  DirectoryEntry entry;
};

// The entries in that order, as a listing read in full.
std::unique_ptr<DirectoryListing> SortedListing(std::vector<KeyedEntry> entries, bool failed);

// Starts a listing of the folder part of the pattern, or gives none when
// nothing matches or the folder cannot be read. The first entry is ready
// for the first Next(). A folder that fails part-way gives a listing of
// what was read, marked Failed().
std::unique_ptr<DirectoryListing> ListDirectory(std::string_view pattern);

}  // namespace keldor
