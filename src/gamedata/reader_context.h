// What every reader of game data works with: the sink that receives its
// entries (the package, or a dry run's collector), the events it tells (its
// problems among them) and the disk it reads the game from. A reader writes
// to no console; the run's front end renders the events.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/allocation.h"
#include "base/run_events.h"
#include "base/text_format.h"
#include "entries/entry_sink.h"
#include "platform/game_disk.h"

namespace keldor {

struct ReaderContext {
  EntrySink& package;
  RunEvents& events;
  GameDisk* disk = nullptr;  // none: the system's, as `run_disk` reads it
  // The system's disk for the run the context serves, made when first read:
  // a folder searched for a name is listed once per run, not once per file.
  std::unique_ptr<RunGameDisk> run_disk = nullptr;
};

// The disk the readers list and open: the context's, else the system's.
inline GameDisk& DiskOf(ReaderContext& context) {
  if (context.disk != nullptr) return *context.disk;
  if (!context.run_disk) context.run_disk = std::make_unique<RunGameDisk>();
  return *context.run_disk;
}

// The whole file, read with one allocation of its size; none when it cannot
// be opened, its memory cannot be had or it cannot be read whole (each a
// problem, with the system's reason where it gave one).
[[nodiscard]] std::optional<std::vector<uint8_t>> ReadWholeFile(ReaderContext& context, std::string_view path);
// The same for a file that is open already; `name` is how problems name it.
[[nodiscard]] std::optional<std::vector<uint8_t>> ReadWholeInput(ReaderContext& context, GameFile& file,
                                                                 std::string_view name);

// Tells a problem met in the game file `file` (as the words name it), about
// its entry `entry` when there is one.
void ReportProblem(ReaderContext& context, ProblemKind kind, std::string what, std::string_view file,
                   std::string_view entry = {});

// The problem of a buffer that cannot be had: what was left out.
void ReportOutOfMemory(ReaderContext& context, std::string_view file, std::string_view entry, uint64_t size);

// The problem of a file that cannot be opened, with the system's reason
// the failed open gave.
void ReportNotOpened(ReaderContext& context, std::string_view name, const Error& why);

}  // namespace keldor
