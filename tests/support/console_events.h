// The events of the readers and the builder as a test sees them: every
// problem kept, and the lines the interactive console would show at once
// written to a string console (the problems it holds for the end of an item
// are left out, as an item that never ends).
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "base/run_events.h"
#include "convert/run_renderer.h"
#include "support/fake_platform.h"

namespace keldor::testing {

class ConsoleEvents final : public RunEvents {
 public:
  explicit ConsoleEvents(StringConsole& console) : renderer_(RunForm::kInteractive, console, nullptr) {
    renderer_.StartItem({});
  }

  void Report(Problem problem) override {
    problems.push_back(problem);
    renderer_.Report(std::move(problem));
  }
  void EntryAdded(std::string_view name) override { renderer_.EntryAdded(name); }
  void EntryOverCap(std::string_view name, size_t most) override { renderer_.EntryOverCap(name, most); }
  void GrdatStep() override { renderer_.GrdatStep(); }
  void BuildStopped(std::string_view why) override { renderer_.BuildStopped(why); }

  std::vector<Problem> problems;

 private:
  RunRenderer renderer_;
};

// Events nobody looks at: a test whose entries are its own.
class IgnoredEvents final : public RunEvents {
 public:
  void Report(Problem) override {}
};

}  // namespace keldor::testing
