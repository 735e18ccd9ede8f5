// A mistyped command, told apart from the settings file that the interactive
// run also takes as its first word.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keldor {

// The number of single-byte insertions, deletions, substitutions and swaps
// of two neighbours that turn one word into the other.
size_t EditDistance(std::string_view a, std::string_view b);

// The command the first word was probably meant to be, or none. A word is
// taken for a mistyped command only when it cannot be a path: it holds no
// dot and no separator, names nothing that exists, and is within two edits
// of a command (the closest, the first of the list on a tie).
std::optional<std::string> MistypedCommand(std::string_view word, std::span<const std::string_view> commands,
                                           bool names_something);

}  // namespace keldor
