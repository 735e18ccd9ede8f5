/*
 * Runs each item through the readers of the kind table with a sink that keeps entry names and
 * drops their data. One collector, problem list and tally serve all items, so both lists are
 * emptied before each.
 */
#include "init/item_dry_run.h"

#include <span>
#include <string_view>
#include <utility>

#include "convert/entry_tally.h"
#include "convert/kind_table.h"
#include "gamedata/reader_context.h"

namespace keldor {

namespace {

class NameCollector final : public EntrySink {
 public:
  void AddEntry(std::string_view name, std::span<const uint8_t>) override {
    // Cut at the first zero byte: "A.PDT" padded with zeros gives "A.PDT", and a name without one
    // stays whole.
    names.emplace_back(name.substr(0, name.find('\0')));
  }
  std::vector<std::string> names;
};

// The events of a run that shows nothing: the problems are kept.
class ProblemList final : public RunEvents {
 public:
  void Report(Problem problem) override { problems.push_back(std::move(problem)); }
  std::vector<Problem> problems;
};

}  // namespace

std::vector<ItemYield> DryRunItems(const std::string& game_folder, const std::vector<ConversionItem>& items) {
  ConversionSettings settings;
  settings.items = items;
  NameCollector collector;
  ProblemList problems;
  EntryTally tally(&collector, problems, nullptr);
  ReaderContext context{tally, problems};
  const std::vector<KindRow> kinds = MakeKindTable(context, settings);
  std::vector<ItemYield> yields;
  for (const ConversionItem& item : items) {
    collector.names.clear();
    problems.problems.clear();
    tally.StartItem();
    // A kind without a row reads nothing but still gets its yield, so yields[i] belongs to
    // items[i].
    if (const KindRow* row = FindKind(kinds, item.kind)) row->read(game_folder + item.file);
    tally.EndItem();
    yields.push_back({std::move(collector.names), std::move(problems.problems)});
  }
  return yields;
}

}  // namespace keldor
