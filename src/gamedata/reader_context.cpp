#include "gamedata/reader_context.h"

#include <limits>

#include "base/messages.h"
#include "gamedata/entry_name.h"
#include "platform/file_handles.h"
#include "platform/game_paths.h"

namespace keldor {

std::optional<std::vector<uint8_t>> ReadWholeFile(ReaderContext& context, std::string_view path) {
  const std::string_view name = EntryNameOf(path);
  std::optional<InputFile> file = OpenInputFile(path);
  if (!file) {
    ReportNotOpened(context, name);
    return std::nullopt;
  }
  return ReadWholeInput(context, *file, name);
}

std::optional<std::vector<uint8_t>> ReadWholeInput(ReaderContext& context, InputFile& file, std::string_view name) {
  // The size the file system gives is checked before a byte is read: a file
  // of 4 GiB or more (a sparse one costs nothing to make) can never be an
  // entry, and reading it first took half a minute.
  if (file.size() > std::numeric_limits<uint32_t>::max()) {
    Warn(context, FormatText("Skip '%s': larger than 4 GiB", std::string(name).c_str()), Weight::kAltered);
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> contents = TryAllocate(file.size());
  if (!contents) {
    ReportOutOfMemory(context, name, file.size());
    return std::nullopt;
  }
  const size_t read = file.ReadAt(0, *contents);
  if (read != contents->size()) {
    // Zeros in place of the bytes that could not be read would go into the
    // package as if the game held them.
    ReportProblem(context, {Weight::kAltered,
                            FormatText("'%s' is left out: only %zu of its %zu bytes could be read (%s)",
                                       std::string(name).c_str(), read, contents->size(), file.read_error().c_str()),
                            std::string(name),
                            {}});
    return std::nullopt;
  }
  return contents;
}

void ReportProblem(ReaderContext& context, Problem problem) {
  if (context.problems != nullptr) context.problems->Report(std::move(problem));
}

void ReportProblem(ReaderContext& context, const std::string& text, Weight weight) {
  ReportProblem(context, Problem{weight, text, {}, {}});
}

void Warn(ReaderContext& context, const std::string& text, Weight weight) { Warn(context, text, text, weight); }

void Warn(ReaderContext& context, const std::string& console_text, const std::string& text, Weight weight) {
  context.console.Write("  " + console_text + "\n");
  Problem problem{weight, text, {}, {}};
  problem.shown = true;
  ReportProblem(context, std::move(problem));
}

void ReportOutOfMemory(ReaderContext& context, std::string_view name, uint64_t size) {
  context.console.Write(messages::kCouldNotAllocate);
  ReportProblem(context, {Weight::kAltered,
                          FormatText("'%s' is left out: its %llu bytes do not fit in memory", std::string(name).c_str(),
                                     static_cast<unsigned long long>(size)),
                          std::string(name),
                          {}});
}

void ReportNotOpened(ReaderContext& context, std::string_view name) {
  // A file that is not there reads the same on every system; any other cause
  // (no permission, a folder by that name) in the system's own words.
  std::string what = FormatText("'%s' cannot be opened: ", std::string(name).c_str());
  what += LastSystemErrorIsNotFound() ? std::string("not found") : LastSystemError();
  ReportProblem(context, {Weight::kAltered, what, std::string(name), {}});
}

}  // namespace keldor
