/*
 * Stands in front of an optional target sink and counts entries and bytes, per item and for the
 * run, while it checks the names. StartItem clears the item's counts, AddEntry checks and passes
 * on, and EndItem reports what went over the cap. The stored names are kept across items, so a
 * clash between two items is found too.
 */
#include "convert/entry_tally.h"

#include "base/ascii_case.h"
#include "base/shift_jis.h"
#include "package/package_builder.h"
#include "package/package_format.h"

namespace keldor {

EntryTally::EntryTally(EntrySink* target, ProblemSink& problems, Console* listing)
    : target_(target), problems_(problems), listing_(listing) {}

void EntryTally::StartItem() {
  item_entries_ = 0;
  item_bytes_ = 0;
  item_left_out_ = 0;
}

void EntryTally::EndItem() {
  if (item_left_out_ == 0) return;
  problems_.Report({ProblemKind::kOverEntryCap,
                    GroupDigits(item_left_out_) + (item_left_out_ == 1 ? " entry is" : " entries are") +
                        " left out: a package holds at most " + GroupDigits(kMaxEntries) + " entries",
                    {},
                    {},
                    {}});
}

void EntryTally::AddEntry(std::string_view name, std::span<const uint8_t> data) {
  // The name ends at its first NUL; without one, find gives npos and substr keeps it whole.
  const std::string given(name.substr(0, name.find('\0')));
  const std::string stored = StoredEntryName(given);
  if (listing_ != nullptr) listing_->Write(FormatText("    %s  %zu bytes\n", stored.c_str(), data.size()));
  // Tested before the name checks, so an entry past the cap adds nothing to the totals or the name
  // set.
  if (entries_ >= kMaxEntries) {
    // The builder leaves it out with a line of its own; the item's end counts them.
    ++item_left_out_;
    if (target_ != nullptr) target_->AddEntry(name, data);
    return;
  }
  if (given.size() > kEntryNameLength) {
    problems_.Report(
        {ProblemKind::kNameCut,
         FormatText("'%s' is stored as '%s': a name keeps %zu bytes%s", given.c_str(), stored.c_str(), kEntryNameLength,
                    CutsCharacter(given, kEntryNameLength) ? ", and the cut falls inside a double-byte character" : ""),
         {},
         given,
         {}});
  }
  // The set holds names as stored, so long names that differ only past the cut clash here. The
  // entry still counts and goes on.
  if (!stored_names_.insert(stored).second) {
    problems_.Report({ProblemKind::kDuplicateName,
                      FormatText("two entries are named '%s': the handheld finds only one of them", stored.c_str()),
                      {},
                      stored,
                      {}});
  }
  ++item_entries_;
  ++entries_;
  item_bytes_ += data.size();
  bytes_ += data.size();
  if (target_ != nullptr) target_->AddEntry(name, data);
}

}  // namespace keldor
