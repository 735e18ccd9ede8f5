#include "gamedata/reader_context.h"

#include <new>

#include "platform/files.h"
#include "platform/messages.h"

namespace keldor {

std::optional<std::vector<uint8_t>> TryAllocate(size_t size) {
  try {
    return std::vector<uint8_t>(size);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

std::optional<std::vector<uint8_t>> ReadWholeFile(ReaderContext& context, std::string_view path) {
  std::optional<InputFile> file = OpenInputFile(path);
  if (!file) return std::nullopt;
  std::optional<std::vector<uint8_t>> contents = TryAllocate(file->size());
  if (!contents) {
    context.console.Write(messages::kCouldNotAllocate);
    return std::nullopt;
  }
  file->ReadAt(0, *contents);
  return contents;
}

void Warn(Console& console, const std::string& text) { console.Write("  " + text + "\n"); }

}  // namespace keldor
