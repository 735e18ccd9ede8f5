// The text a conversion shows, in one place: the readers and the builder
// tell events (base/run_events.h), the driver tells its own steps, and this
// renderer turns both into the lines of the front end that started the run.
//
// Which stream carries what:
//   - interactive run: everything on the console. Each entry's "Add" line, a
//     skipped entry's line and "Could not allocate memory." at once; the
//     other problems after the item that met them, indented, and their count
//     before the closing message;
//   - batch run: standard output carries the conversion's own transcript
//     (banner, settings echo, "Converting", "Add", the GRDAT line, "Could not
//     allocate memory.", the closing message), standard error every problem
//     and every reason of a failure, once, as "keldor: PLACE: WHAT";
//   - dry run: one report on standard output, each problem as "Problem: "
//     under the item that met it.
#pragma once

#include <string>
#include <string_view>

#include "base/problem.h"
#include "base/run_events.h"
#include "platform/console.h"

namespace keldor {

enum class RunForm { kInteractive, kBatch, kDryRun };

class RunRenderer final : public RunEvents {
 public:
  // `errors` is the batch run's standard error (none: problems go nowhere
  // but the count).
  RunRenderer(RunForm form, Console& console, Console* errors);

  void Report(Problem problem) override;
  // Told of every problem as it is counted, with its place (the page shows
  // problems as data).
  void Watch(ProblemReporter::Watcher watcher) { watcher_ = std::move(watcher); }
  void EntryAdded(std::string_view name) override;
  void EntryOverCap(std::string_view name, size_t most) override;
  void GrdatStep() override;
  void BuildStopped(std::string_view why) override;

  // Where the next problems are met: the run itself ("settings"), or an item.
  void SetPlace(std::string place);
  void StartItem(std::string place);
  // Says what the item's problems held back.
  void EndItem();

  // Why a step of the run failed, in English, just before the run's own
  // error line. `native` text may hold a path as the system gives it.
  void Explain(const std::string& text, bool native);
  // The interactive run's count before its closing message; nothing when
  // the package holds what the game holds, and nothing in the other forms.
  void ShowCount();

  size_t count() const { return counts_.count(); }
  size_t count(Weight weight) const { return counts_.count(weight); }

 private:
  RunForm form_;
  Console& console_;
  Console* errors_;
  std::string place_;
  bool in_item_ = false;
  std::string held_;
  ProblemCount counts_;
  ProblemReporter::Watcher watcher_;
};

}  // namespace keldor
