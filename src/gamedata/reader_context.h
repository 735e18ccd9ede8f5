// What every reader of game data works with: the console for its messages,
// the sink that receives its entries (the package, or a dry run's collector)
// and, when someone listens, the sink for its problems.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/allocation.h"
#include "gamedata/game_folders.h"
#include "gamedata/problem_sink.h"
#include "package/entry_sink.h"
#include "platform/console.h"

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
// be opened (silently on the console; reported as a problem) or its memory
// cannot be had ("Could not allocate memory." is printed). A short read leaves zeros: the length is the file's size.
std::optional<std::vector<uint8_t>> ReadWholeFile(ReaderContext& context, std::string_view path);

// Reports a problem that the console does not show.
void ReportProblem(ReaderContext& context, const std::string& text);

// Prints a reader's warning, one English line indented like the "Add" lines,
// and reports it as a problem.
void Warn(ReaderContext& context, const std::string& text);

}  // namespace keldor
