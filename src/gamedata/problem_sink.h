// Where the readers report what keeps an item from coming out as the
// settings mean it: a file that cannot be opened, one that is not what its
// kind needs, a member that is left out. The interactive run listens to none
// of it, so its console text stays as it is; a batch run and a dry run show it.
#pragma once

#include <string>

namespace keldor {

class ProblemSink {
 public:
  virtual ~ProblemSink() = default;
  // One problem: an English sentence without line end. Names in it are
  // Shift-JIS bytes, as the game and the settings have them.
  virtual void Report(const std::string& text) = 0;
};

}  // namespace keldor
