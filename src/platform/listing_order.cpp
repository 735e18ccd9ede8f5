/*
 * Puts entries gathered in any order into a listing ordered by key; the failed flag passes
 * through, so a listing cut short keeps its names.
 */
#include <algorithm>

#include "platform/directory_scan.h"

namespace keldor {

std::unique_ptr<DirectoryListing> SortedListing(std::vector<KeyedEntry> entries, bool failed) {
  std::sort(entries.begin(), entries.end(), [](const KeyedEntry& a, const KeyedEntry& b) { return a.key < b.key; });
  std::vector<DirectoryEntry> sorted;
  sorted.reserve(entries.size());
  for (KeyedEntry& keyed : entries) sorted.push_back(std::move(keyed.entry));
  return std::make_unique<ListedEntries>(std::move(sorted), failed);
}

}  // namespace keldor
