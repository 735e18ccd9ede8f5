/*
 * Holds file names per folder in a map keyed by the folded folder path, and answers a wildcard
 * listing by filtering, sorting and, where a limit is set, cutting those names. Folders themselves
 * are not listed, and a parent is not created for the folders below it.
 */
#include "support/memory_game_folders.h"

#include <algorithm>
#include <optional>

#include "base/cp932.h"
#include "base/name_case.h"
#include "base/shift_jis.h"
#include "base/wildcard.h"

namespace keldor::testing {

namespace {

// The key of a folder: its components upper-cased as Windows folds names,
// each followed by "\".
std::string FolderKey(std::string_view folder) {
  std::string key;
  for (std::string_view component : SplitPathComponents(folder))
    key += Utf16ToUtf8(UpperNameUnits(NameUnits(component))) + "\\";
  return key;
}

}  // namespace

MemoryGameFolders::Folder& MemoryGameFolders::FolderAt(std::string_view folder) { return folders_[FolderKey(folder)]; }

// Appends without looking for duplicates, so a name added twice is listed twice. A path without a
// separator goes to the root, under the empty key.
void MemoryGameFolders::AddFile(std::string_view path) {
  const size_t cut = LastSeparator(path);
  const std::string_view folder = cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
  FolderAt(folder).files.emplace_back(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

void MemoryGameFolders::FailAfter(std::string_view folder, size_t entries) { FolderAt(folder).fail_after = entries; }

std::unique_ptr<DirectoryListing> MemoryGameFolders::List(std::string_view pattern) {
  const size_t cut = LastSeparator(pattern);
  const std::string key = FolderKey(cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut));
  const std::string_view name_pattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);
  const auto found = folders_.find(key);
  // A folder that holds nothing but subfolders has no record either, so it gives null like a
  // missing one.
  if (found == folders_.end()) return nullptr;
  const Folder& folder = found->second;
  std::vector<std::string> names;
  for (const std::string& name : folder.files) {
    if (MatchesWildcard(name_pattern, name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), ListingLess);
  // The limit counts matching names, not all files: with a limit of 2, three matches give two
  // names and a failure, two matches a complete listing.
  const bool failed = names.size() > folder.fail_after;
  if (failed) names.resize(folder.fail_after);
  if (names.empty() && !failed) return nullptr;
  std::vector<DirectoryEntry> entries;
  for (std::string& name : names) entries.push_back({std::move(name), false});
  return std::make_unique<ListedEntries>(std::move(entries), failed);
}

}  // namespace keldor::testing
