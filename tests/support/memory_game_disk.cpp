/*
 * Keeps a tree of folders in one flat map, keyed by the folded full path, where each folder holds
 * its child folders and files under folded names. The Add calls and the two failure settings go
 * through FolderAt, which creates what is missing; List, Open, Exists and FolderError go through
 * the Find functions, which create nothing. Names keep the spelling they were added with, and
 * listings show that spelling, not the key.
 */
#include "support/memory_game_disk.h"

#include <algorithm>
#include <utility>

#include "base/cp932.h"
#include "base/name_case.h"
#include "base/shift_jis.h"
#include "base/wildcard.h"

namespace keldor::testing {

namespace {

// A name's key: upper-cased as Windows folds names.
std::string NameKey(std::string_view name) { return Utf16ToUtf8(UpperNameUnits(NameUnits(name))); }

// The key of a folder: its components' keys, each followed by "\".
std::string FolderKey(std::string_view folder) {
  // For "a/b" the key is "A\B\"; the root has no components, so its key is empty.
  std::string key;
  for (std::string_view component : SplitPathComponents(folder)) key += NameKey(component) + "\\";
  return key;
}

struct PathParts {
  std::string_view folder;
  std::string_view name;
};

// Trailing separators are dropped first, so "dir\sub\" gives folder "dir" and name "sub". A path
// without a separator lies in the root, whose folder part is empty.
PathParts Split(std::string_view path) {
  while (!path.empty() && LastSeparator(path) == path.size() - 1) path.remove_suffix(1);
  const size_t cut = LastSeparator(path);
  if (cut == std::string_view::npos) return {{}, path};
  return {path.substr(0, cut), path.substr(cut + 1)};
}

// Shares ownership of the bytes, so an open file stays readable after the disk is destroyed or
// AddFile puts another file in its place.
class MemoryFile final : public GameFile {
 public:
  explicit MemoryFile(std::shared_ptr<std::vector<uint8_t>> bytes) : bytes_(std::move(bytes)) {}
  uint64_t size() const override { return bytes_->size(); }
  // A short read returns what there is and sets the error: of a 10-byte file, 4 bytes asked for at
  // offset 8 give 2 and an error. An empty request at the end gives 0 without one.
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) override {
    read_error_.clear();
    if (offset >= bytes_->size()) {
      if (!out.empty()) read_error_ = "the file ends before the bytes asked for";
      return 0;
    }
    // The test above keeps this subtraction from wrapping.
    const size_t count = std::min<size_t>(out.size(), bytes_->size() - static_cast<size_t>(offset));
    std::copy_n(bytes_->begin() + static_cast<ptrdiff_t>(offset), count, out.begin());
    if (count < out.size()) read_error_ = "the file ends before the bytes asked for";
    return count;
  }
  const std::string& read_error() const override { return read_error_; }

 private:
  std::shared_ptr<std::vector<uint8_t>> bytes_;
  std::string read_error_;
};

}  // namespace

// Walks down from the root, entering each component in its parent's list so that listings show it.
// For "a\b" the root gets "A", then "A\" gets "B", and last the folder "A\B\" itself is made.
MemoryGameDisk::Folder& MemoryGameDisk::FolderAt(std::string_view folder) {
  const std::string key = FolderKey(folder);
  std::string above;
  for (std::string_view component : SplitPathComponents(folder)) {
    // try_emplace keeps the spelling first given when the same folder comes again in another case.
    folders_[above].folders.try_emplace(NameKey(component), std::string(component));
    above += NameKey(component) + "\\";
  }
  return folders_[key];
}

MemoryGameDisk::Folder* MemoryGameDisk::FindFolder(std::string_view folder) {
  const auto found = folders_.find(FolderKey(folder));
  return found == folders_.end() ? nullptr : &found->second;
}

MemoryGameDisk::File* MemoryGameDisk::FindFile(std::string_view path) {
  const PathParts parts = Split(path);
  Folder* folder = FindFolder(parts.folder);
  if (folder == nullptr) return nullptr;
  const auto found = folder->files.find(NameKey(parts.name));
  return found == folder->files.end() ? nullptr : &found->second;
}

void MemoryGameDisk::AddFile(std::string_view path, std::span<const uint8_t> bytes) {
  const PathParts parts = Split(path);
  // Replaces the whole record, so the later spelling of the name wins along with the later bytes.
  FolderAt(parts.folder).files[NameKey(parts.name)] =
      File{std::string(parts.name), std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end())};
}

void MemoryGameDisk::AddFile(std::string_view path, std::string_view text) {
  AddFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void MemoryGameDisk::AddFolder(std::string_view path) { FolderAt(path); }

void MemoryGameDisk::FailAfter(std::string_view folder, size_t entries) { FolderAt(folder).fail_after = entries; }

void MemoryGameDisk::MakeUnreadable(std::string_view folder, std::string reason) {
  FolderAt(folder).error = std::move(reason);
}

std::unique_ptr<DirectoryListing> MemoryGameDisk::List(std::string_view pattern) {
  const size_t cut = LastSeparator(pattern);
  const std::string_view name_pattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  const Folder* folder = FindFolder(cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut));
  // A folder that is missing and one that cannot be read both give null; FolderError tells them
  // apart.
  if (folder == nullptr || folder->error) return nullptr;
  std::vector<DirectoryEntry> entries;
  for (const auto& [key, name] : folder->folders) {
    if (MatchesWildcard(name_pattern, name)) entries.push_back({name, true});
  }
  for (const auto& [key, file] : folder->files) {
    if (MatchesWildcard(name_pattern, file.name)) entries.push_back({file.name, false});
  }
  // Sorted before the cut below, so the entries that survive a failed listing are the first in
  // listing order, not in key order.
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return ListingLess(a.name, b.name); });
  // With a limit of 3, five matches give three entries and a failure, while exactly three end
  // normally.
  const bool failed = entries.size() > folder->fail_after;
  if (failed) entries.resize(folder->fail_after);
  // No match gives null, but a limit of 0 with a match still returns an empty listing marked as
  // failed.
  if (entries.empty() && !failed) return nullptr;
  return std::make_unique<ListedEntries>(std::move(entries), failed);
}

Result<std::unique_ptr<GameFile>> MemoryGameDisk::Open(std::string_view path) {
  File* file = FindFile(path);
  if (file == nullptr) {
    // A folder fails without kNotFound, so callers can tell it from a missing path.
    if (FindFolder(path) != nullptr) return Failure{"Is a directory"};
    return Failure{"not found", ErrorKind::kNotFound};
  }
  return std::unique_ptr<GameFile>(std::make_unique<MemoryFile>(file->bytes));
}

bool MemoryGameDisk::Exists(std::string_view path) { return FindFolder(path) != nullptr || FindFile(path) != nullptr; }

std::optional<std::string> MemoryGameDisk::FolderError(std::string_view folder) {
  const Folder* found = FindFolder(folder);
  return found == nullptr ? std::nullopt : found->error;
}

}  // namespace keldor::testing
