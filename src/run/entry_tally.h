// Counts what each item yields on its way to the package (or to nowhere, in
// a dry run) and reports the names the package will not keep as they were
// given: a name cut to 15 bytes, a cut through a double-byte character, a
// name another entry already has.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "gamedata/problem_sink.h"
#include "package/entry_sink.h"
#include "platform/console.h"

namespace keldor {

// The name as the package's index will hold it: up to its first NUL, at most
// 15 bytes, ASCII letters upper-cased.
std::string StoredEntryName(std::string_view name);

class EntryTally final : public EntrySink {
 public:
  // Entries go on to `target` when there is one. With a `listing` console
  // each entry is shown there as the index will name it, with its size.
  EntryTally(EntrySink* target, ProblemSink& problems, Console* listing);

  void AddEntry(std::string_view name, std::span<const uint8_t> data) override;

  // Starts the counts of the next item.
  void StartItem();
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
};

// Keeps count of the problems and writes each as one line, behind a prefix
// that says where it was met; writes nowhere without a console.
class ProblemLog final : public ProblemSink {
 public:
  explicit ProblemLog(Console* out) : out_(out) {}
  void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  void Report(const std::string& text) override {
    ++count_;
    if (out_ != nullptr) out_->Write(prefix_ + text + "\n");
  }
  size_t count() const { return count_; }

 private:
  Console* out_;
  std::string prefix_;
  size_t count_ = 0;
};

}  // namespace keldor
