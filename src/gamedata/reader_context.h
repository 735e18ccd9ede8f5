// What every reader of game data works with: the console for its messages,
// the sink that receives its entries (the package, or a dry run's collector)
// and, when someone listens, the sink for its problems.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/allocation.h"
#include "base/problem.h"
#include "gamedata/game_folders.h"
#include "package/entry_sink.h"
#include "platform/console.h"
#include "platform/file_handles.h"

namespace keldor {

struct ReaderContext {
  Console& console;
  EntrySink& package;
  ProblemSink* problems = nullptr;
  GameFolders* folders = nullptr;  // none: the disk
};

// The folders the readers list: the context's, else the disk.
inline GameFolders& FoldersOf(const ReaderContext& context) {
  return context.folders != nullptr ? *context.folders : DiskGameFolders();
}

// The whole file, read with one allocation of its size; none when it cannot
// be opened (silently on the console; a problem with the system's reason),
// its memory cannot be had ("Could not allocate memory." is printed and
// counted) or it cannot be read whole (a problem with the system's reason).
[[nodiscard]] std::optional<std::vector<uint8_t>> ReadWholeFile(ReaderContext& context, std::string_view path);
// The same for a file that is open already; `name` is how problems name it.
[[nodiscard]] std::optional<std::vector<uint8_t>> ReadWholeInput(ReaderContext& context, InputFile& file,
                                                                 std::string_view name);

// Reports a problem that the console does not show.
void ReportProblem(ReaderContext& context, Problem problem);
void ReportProblem(ReaderContext& context, const std::string& text, Weight weight = Weight::kAltered);

// Prints a reader's warning, one English line indented like the "Add" lines,
// and reports it as a problem.
void Warn(ReaderContext& context, const std::string& text, Weight weight = Weight::kAltered);
// The same where the console keeps a shorter line it has always printed and
// the problem says more.
void Warn(ReaderContext& context, const std::string& console_text, const std::string& text,
          Weight weight = Weight::kAltered);

// "Could not allocate memory." on the console, as the readers have always
// printed it, and a counted problem naming what was left out.
void ReportOutOfMemory(ReaderContext& context, std::string_view name, uint64_t size);

// The problem of a file that cannot be opened, with the system's reason
// (to be called right after the failed open).
void ReportNotOpened(ReaderContext& context, std::string_view name);

}  // namespace keldor
