// What the choices deliver, from a path as typed or picked: the absolute
// path of an existing file; the absolute path of an existing folder followed
// by one separator.
#pragma once

#include <optional>
#include <string>

namespace keldor {

std::optional<std::string> AbsoluteFilePath(const std::string& typed);
std::optional<std::string> AbsoluteFolderPath(const std::string& typed);

}  // namespace keldor
