// What the readers, the decoders and the package builder tell while they
// work. They write to no console: each front end is one RunEvents that
// renders these (convert/run_renderer.h for the interactive, batch and dry
// runs; the page's own in web/), and a test of a reader looks at the events.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/problem.h"

namespace keldor {

class RunEvents : public ProblemSink {
 public:
  // An entry reached the package builder, under the name as the reader gave it.
  virtual void EntryAdded(std::string_view name) { (void)name; }
  // The builder left the entry out: a package holds at most `most` entries.
  // (The run's count of them is a problem of its own at the item's end.)
  virtual void EntryOverCap(std::string_view name, size_t most) {
    (void)name;
    (void)most;
  }
  // A picture is about to be reduced in GRDAT mode.
  virtual void GrdatStep() {}
  // The builder stopped storing: one sentence that says why. Later entries
  // are not stored; the run's failure follows.
  virtual void BuildStopped(std::string_view why) { (void)why; }
};

}  // namespace keldor
