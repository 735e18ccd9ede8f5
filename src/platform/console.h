// Console text. Messages are Shift-JIS (CP932) bytes; each form of the
// console decides how they reach the screen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_format.h"  // nearly every writer of console text formats it

namespace keldor {

// Sets up the process's console once, first thing in main: the user's
// locale (on POSIX, whether text and names are UTF-8) and binary standard
// streams (on Windows); on POSIX a closed pipe becomes a failed write to
// report (SIGPIPE ignored) instead of the process's death. Nothing sets it
// up as a side effect of a first write.
void SetUpConsole();

class Console {
 public:
  virtual ~Console() = default;
  // Writes the bytes at once: a prompt must show before the wait behind it.
  virtual void Write(std::string_view cp932_text) = 0;
  // Writes text that is already in the platform's own form, such as a path as
  // the file system gives it: only the Shift-JIS parts of a line are converted.
  virtual void WriteNative(std::string_view native_text) { Write(native_text); }
  // Why text could not all be written (standard output closed, as by
  // `keldor convert | head`, or a full disk); none while it could.
  virtual std::optional<std::string> WriteFailure() const { return std::nullopt; }
};

// Standard output. On a UTF-8 locale (POSIX) or a real console (Windows) the
// CP932 text is converted by our table; elsewhere the bytes go out unchanged.
std::unique_ptr<Console> MakeStandardConsole();
// Standard error, in the same way: for the batch run's problem lines.
std::unique_ptr<Console> MakeStandardErrorConsole();

// Standard error, for the command line's own messages (ASCII, with paths in
// the platform's own form).
void WriteError(std::string_view text);

// Whether standard error reaches a person's terminal (not a file or a pipe):
// only then may it carry a line that redraws itself.
bool StandardErrorIsTerminal();
// The same for standard output: text there shares the terminal with the
// progress line on standard error only when both reach it.
bool StandardOutputIsTerminal();

// Standard output and standard error for text already in the platform's own
// form (file paths as typed, names passed through NativeName): on POSIX the
// bytes go out unchanged; on Windows as the standard consoles write it.
std::unique_ptr<Console> MakeNativeOutputConsole();
std::unique_ptr<Console> MakeNativeErrorConsole();

}  // namespace keldor
