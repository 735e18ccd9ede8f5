// A file written beside its final name and put there only when whole, so
// that an interruption or a failure never leaves a file cut short under the
// name, and a file replaced stays as it was until its successor is complete.
//
// The folder may be shared with other users: the new file is always made
// new (never opened through a link or over a file someone else made), and
// the final name is replaced in one step.
#pragma once

#include <string>

#include "base/result.h"
#include "platform/file_handles.h"

namespace keldor {

// A file made new for writing and the path it was made under.
struct FileBeside {
  OutputFile file;
  std::string path;
};

// Makes a new file in the folder of `final_path`, under a name that held
// nothing: final_path + ".keldor-part", else with a number behind. A link or
// a file under such a name is passed over, never opened.
[[nodiscard]] Result<FileBeside> CreateFileBeside(const std::string& final_path);

// Puts the file under the final name in one step, replacing whatever stood
// there (a link is replaced, not followed). On failure both names are as
// they were.
[[nodiscard]] Result<Done> MoveIntoPlace(const std::string& from, const std::string& final_path);

}  // namespace keldor
