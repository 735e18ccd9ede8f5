#include "gamedata/reader_context.h"

#include "base/messages.h"
#include "gamedata/entry_name.h"
#include "platform/file_handles.h"
#include "platform/game_paths.h"

namespace keldor {

std::optional<std::vector<uint8_t>> ReadWholeFile(ReaderContext& context, std::string_view path) {
  std::optional<InputFile> file = OpenInputFile(path);
  if (!file) {
    ReportProblem(context, FormatText("'%s' cannot be opened", std::string(EntryNameOf(path)).c_str()));
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> contents = TryAllocate(file->size());
  if (!contents) {
    context.console.Write(messages::kCouldNotAllocate);
    ReportProblem(context, FormatText("'%s' does not fit in memory", std::string(EntryNameOf(path)).c_str()));
    return std::nullopt;
  }
  file->ReadAt(0, *contents);
  return contents;
}

void ReportProblem(ReaderContext& context, const std::string& text) {
  if (context.problems != nullptr) context.problems->Report(text);
}

void Warn(ReaderContext& context, const std::string& text) {
  context.console.Write("  " + text + "\n");
  ReportProblem(context, text);
}

}  // namespace keldor
