// What every reader of game data works with: the console for its messages
// and the package that receives its entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "package/package_builder.h"
#include "platform/console.h"

namespace keldor {

struct ReaderContext {
  Console& console;
  PackageBuilder& package;
};

// A buffer of the size, or none when the memory cannot be had.
std::optional<std::vector<uint8_t>> TryAllocate(size_t size);

// The whole file, read with one allocation of its size; none when it cannot
// be opened (silently) or its memory cannot be had ("Could not allocate
// memory." is printed). A short read leaves zeros: the length is the file's size.
std::optional<std::vector<uint8_t>> ReadWholeFile(ReaderContext& context, std::string_view path);

// Prints a reader's warning: one English line, indented like the "Add" lines.
void Warn(Console& console, const std::string& text);

}  // namespace keldor
