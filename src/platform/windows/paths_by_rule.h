// The Windows form's side of platform/folder_names.h: the system finds a
// path of the settings as written (either separator, any letter case), and
// this finds it where the system does not, by the rule every form shares.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/folder_names.h"

namespace keldor {

// The system's path of the file or folder that the settings path names, each
// component found by the one rule, in the "\\?\" form when it is long; none
// when some component is not there. Asked only once the path as written is
// not there.
std::optional<std::wstring> SystemPathByRule(std::string_view path, FolderNameCache& names);

}  // namespace keldor
