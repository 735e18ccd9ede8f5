// What stands at a path on Windows: a device name is the system's own,
// whatever folder it is written in; otherwise the file system's attributes.
#include "base/file_names.h"
#include "base/shift_jis.h"
#include "platform/path_kind.h"
#include "platform/system_failure.h"
#include "platform/windows/system_text.h"
#include "platform/windows/windows_api.h"

namespace keldor {

Result<PathKind> PathKindOf(const std::string& native_path) {
  const size_t cut = LastSeparator(native_path);
  const std::string_view name = std::string_view(native_path).substr(cut == std::string::npos ? 0 : cut + 1);
  if (IsWindowsDeviceName(name) || native_path.starts_with("\\\\.\\")) return PathKind::kDevice;
  const DWORD attributes = GetFileAttributesW(SystemPath(native_path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (LastSystemErrorIsNotFound()) return PathKind::kNothing;
    return LastSystemFailure();
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder : PathKind::kFile;
}

}  // namespace keldor
