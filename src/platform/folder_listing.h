// The sub-folders of a folder, for the commands that look at a whole game
// folder rather than at one pattern in one folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace keldor {

// The names of the folder's sub-folders ("." and ".." never), in the form
// the game knows them (CP932, as the file scan gives file names) and in the
// order the file scan lists names. The folder is a path as the settings
// write them (resolved like any other); empty when it cannot be read.
std::vector<std::string> ListSubfolders(std::string_view folder);

// The CP932 form of a name or path in the platform's own form, for text that
// goes into a settings file: on POSIX a UTF-8 name is converted where CP932
// has its characters, every other name is kept as it is.
std::string Cp932FormOf(std::string_view native);

}  // namespace keldor
