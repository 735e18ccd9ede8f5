// Counts what each item yields on its way to the package (or to nowhere, in
// a dry run) and reports the names the package will not keep as they were
// given: a name cut to 15 bytes, a cut through a double-byte character, a
// name another entry already has, an entry beyond the most a package holds.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "base/problem.h"
#include "entries/entry_sink.h"
#include "platform/console.h"

namespace keldor {

class EntryTally final : public EntrySink {
 public:
  // Entries go on to `target` when there is one. With a `listing` console
  // each entry is shown there as the index will name it, with its size.
  EntryTally(EntrySink* target, ProblemSink& problems, Console* listing);

  void AddEntry(std::string_view name, std::span<const uint8_t> data) override;

  // Starts the counts of the next item.
  void StartItem();
  // Ends the item: the entries it had beyond the most a package holds are
  // one problem.
  void EndItem();
  size_t item_entries() const { return item_entries_; }
  uint64_t item_bytes() const { return item_bytes_; }
  size_t entries() const { return entries_; }
  uint64_t bytes() const { return bytes_; }

 private:
  EntrySink* target_;
  ProblemSink& problems_;
  Console* listing_;
  std::set<std::string> stored_names_;
  size_t item_entries_ = 0;
  uint64_t item_bytes_ = 0;
  size_t entries_ = 0;
  uint64_t bytes_ = 0;
  size_t item_left_out_ = 0;
};

}  // namespace keldor
