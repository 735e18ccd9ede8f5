// Making and removing files and folders, and the room left on a disk.
// Paths are native, taken as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"

namespace keldor {

// Fails with the system's reason (an existing folder is a failure here).
[[nodiscard]] Result<Done> CreateFolder(const std::string& path);
// Creates the folder and any missing folders above it; an existing folder
// is a success.
[[nodiscard]] Result<Done> CreateFolders(const std::string& path);
bool RemoveFile(const std::string& path);
// Removes the folder only when it is empty.
bool RemoveEmptyFolder(const std::string& path);
// Whether anything (a file, a folder, a link) stands under the native path.
bool PathTaken(const std::string& native_path);
// The bytes that may still be written to the disk that holds the folder;
// none when the system cannot tell.
std::optional<uint64_t> FreeDiskSpace(const std::string& folder);

}  // namespace keldor
