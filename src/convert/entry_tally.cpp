#include "convert/entry_tally.h"

#include "base/ascii_case.h"
#include "base/shift_jis.h"
#include "package/package_format.h"

namespace keldor {

EntryTally::EntryTally(EntrySink* target, ProblemSink& problems, Console* listing)
    : target_(target), problems_(problems), listing_(listing) {}

void EntryTally::StartItem() {
  item_entries_ = 0;
  item_bytes_ = 0;
}

void EntryTally::AddEntry(std::string_view name, std::span<const uint8_t> data) {
  const std::string given(name.substr(0, name.find('\0')));
  const std::string stored = StoredEntryName(given);
  if (listing_ != nullptr) listing_->Write(FormatText("    %s  %zu bytes\n", stored.c_str(), data.size()));
  if (given.size() > kEntryNameLength) {
    problems_.Report(
        FormatText("'%s' is stored as '%s': a name keeps %zu bytes%s", given.c_str(), stored.c_str(), kEntryNameLength,
                   CutsCharacter(given, kEntryNameLength) ? ", and the cut falls inside a double-byte character" : ""));
  }
  if (!stored_names_.insert(stored).second) {
    problems_.Report(FormatText("two entries are named '%s': the handheld finds only one of them", stored.c_str()));
  }
  ++item_entries_;
  ++entries_;
  item_bytes_ += data.size();
  bytes_ += data.size();
  if (target_ != nullptr) target_->AddEntry(name, data);
}

}  // namespace keldor
