// What a conversion or an extract leaves when it is interrupted (SIGINT,
// SIGTERM, SIGHUP; on Windows the console's Ctrl+C, Ctrl+Break and close
// events): nothing of its own. While an InterruptCleanup lives, such an
// interruption deletes the files it tracks, prints its line and ends the
// process at once with
// 128 + the signal's number (130 Ctrl+C, 143 terminate or Ctrl+Break, 129
// hang-up or console closed).
//
// The interruption may arrive on any thread, compression workers included,
// and in the middle of anything, so the handler only deletes paths prepared
// beforehand, writes a fixed line and ends the process: nothing that takes
// a lock or allocates.
#pragma once

#include <string>
#include <vector>

namespace keldor {

// The line printed when a conversion is interrupted.
inline constexpr char kInterruptedLine[] =
    "  Conversion interrupted: its temporary files are deleted, no package was written\n";

// Several may live at once (each tracks its own files); the handling is in
// place while at least one does.
class InterruptCleanup {
 public:
  // The line is what an interruption prints (while several live, the first
  // one's); it must live as long as the program, a literal.
  explicit InterruptCleanup(const char* line = kInterruptedLine);
  // Forgets this object's files; the last one restores the previous handling.
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

  // From now on the file is deleted on an interruption. False when it cannot
  // be kept (too many files tracked, or a path too long).
  [[nodiscard]] bool Track(const std::string& path);
  void Forget(const std::string& path);

 private:
  std::vector<int> slots_;
};

}  // namespace keldor
