// The sub-folders of a folder, for the commands that look at a whole game
// folder rather than at one pattern in one folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace keldor {

// An entry of a folder the system could not look at, and the system's words
// for why (a link that leads nowhere or to itself, a name it refuses).
struct UnreadableEntry {
  std::string name;  // CP932, as the file scan gives names
  std::string reason;
};

struct SubfolderListing {
  // The sub-folders ("." and ".." never), in the form the game knows them
  // (CP932, as the file scan gives file names) and in the order the file
  // scan lists names.
  std::vector<std::string> names;
  // Entries that are neither a file nor a folder to the system.
  std::vector<UnreadableEntry> unreadable;
  // The system's reason when the folder itself could not be read.
  std::optional<std::string> error;
};

// The folder is a path as the settings write them (resolved like any other).
SubfolderListing ListSubfolders(std::string_view folder);

// What tells two paths to one folder apart from two folders: the device and
// inode on POSIX, the fully resolved path on Windows; the text is only ever
// compared. The failure has the system's reason when the folder cannot be
// reached.
[[nodiscard]] Result<std::string> FolderIdentity(std::string_view folder);

// Whether the folder (a path as the settings write them) is itself a link
// to a folder (a symbolic link, a junction), not a folder of its own.
bool IsFolderLink(std::string_view folder);

// The CP932 form of a name or path in the platform's own form, for text that
// goes into a settings file: on POSIX a UTF-8 name is converted where CP932
// has its characters, every other name is kept as it is.
std::string Cp932FormOf(std::string_view native);

}  // namespace keldor
