#include "gamedata/reader_context.h"

#include <limits>

#include "gamedata/entry_name.h"

namespace keldor {

std::optional<std::vector<uint8_t>> ReadWholeFile(ReaderContext& context, std::string_view path) {
  const std::string_view name = EntryNameOf(path);
  Result<std::unique_ptr<GameFile>> file = DiskOf(context).Open(path);
  if (!file) {
    ReportNotOpened(context, name, file.why());
    return std::nullopt;
  }
  return ReadWholeInput(context, **file, name);
}

std::optional<std::vector<uint8_t>> ReadWholeInput(ReaderContext& context, GameFile& file, std::string_view name) {
  // The size the file system gives is checked before a byte is read: a file
  // of 4 GiB or more (a sparse one costs nothing to make) can never be an
  // entry, and reading it first took half a minute.
  if (file.size() > std::numeric_limits<uint32_t>::max()) {
    ReportProblem(context, ProblemKind::kEntrySkipped,
                  FormatText("Skip '%s': larger than 4 GiB", std::string(name).c_str()), name, name);
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> contents = TryAllocate(file.size());
  if (!contents) {
    ReportOutOfMemory(context, name, name, file.size());
    return std::nullopt;
  }
  const size_t read = file.ReadAt(0, *contents);
  if (read != contents->size()) {
    // Zeros in place of the bytes that could not be read would go into the
    // package as if the game held them.
    ReportProblem(context, ProblemKind::kCannotRead,
                  FormatText("'%s' is left out: only %zu of its %zu bytes could be read (%s)",
                             std::string(name).c_str(), read, contents->size(), file.read_error().c_str()),
                  name, name);
    return std::nullopt;
  }
  return contents;
}

void ReportProblem(ReaderContext& context, ProblemKind kind, std::string what, std::string_view file,
                   std::string_view entry) {
  context.events.Report({kind, std::move(what), std::string(file), std::string(entry), {}});
}

void ReportOutOfMemory(ReaderContext& context, std::string_view file, std::string_view entry, uint64_t size) {
  ReportProblem(
      context, ProblemKind::kOutOfMemory,
      FormatText("'%s' is left out: its %llu bytes do not fit in memory", std::string(entry).c_str(), Ull(size)), file,
      entry);
}

void ReportNotOpened(ReaderContext& context, std::string_view name, const Error& why) {
  // A file that is not there reads the same on every system; any other cause
  // (no permission, a folder by that name) in the system's own words.
  std::string what = FormatText("'%s' cannot be opened: ", std::string(name).c_str());
  what += why.kind == ErrorKind::kNotFound ? std::string("not found") : why.reason;
  ReportProblem(context, ProblemKind::kCannotOpen, std::move(what), name);
}

}  // namespace keldor
