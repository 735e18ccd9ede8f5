// Files and folders on Windows. The file system itself resolves the paths of
// the settings (either separator, any letter case, names in the system code
// page), so paths are handed to it as they are.
#include "platform/chosen_paths.h"
#include "platform/file_handles.h"
#include "platform/folders.h"
#include "platform/game_paths.h"
#include "platform/program_folder.h"
#include "platform/windows/windows_api.h"

namespace keldor {

namespace {

std::optional<DWORD> AttributesOf(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Where the last character of the path begins. Names are in the system code
// page, where a 0x5C byte can be the second half of a character (ソ, 表).
size_t LastCharacterStart(const std::string& path) {
  size_t last = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    last = i;
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) ++i;
  }
  return last;
}

bool EndsWithSeparator(const std::string& path) {
  if (path.empty()) return false;
  size_t last = LastCharacterStart(path);
  return last == path.size() - 1 && IsPathSeparator(path[last]);
}

std::optional<std::string> FullPathOf(const std::string& typed) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(typed.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return std::string(full, length);
}

}  // namespace

std::optional<std::string> ResolveExistingPath(std::string_view path) {
  std::string native(path);
  auto attributes = AttributesOf(native);
  if (!attributes) return std::nullopt;
  if (EndsWithSeparator(native) && !IsFolder(*attributes)) return std::nullopt;
  return native;
}

std::optional<InputFile> OpenInputFile(std::string_view path) {
  std::string native(path);
  auto attributes = AttributesOf(native);
  if (!attributes || IsFolder(*attributes)) return std::nullopt;
  return OpenNativeInputFile(native);
}

std::optional<std::string> AbsoluteFilePath(const std::string& typed) {
  auto full = FullPathOf(typed);
  if (!full) return std::nullopt;
  auto attributes = AttributesOf(*full);
  if (!attributes || IsFolder(*attributes)) return std::nullopt;
  return full;
}

std::optional<std::string> AbsoluteFolderPath(const std::string& typed) {
  auto full = FullPathOf(typed);
  if (!full) return std::nullopt;
  auto attributes = AttributesOf(*full);
  if (!attributes || !IsFolder(*attributes)) return std::nullopt;
  while (EndsWithSeparator(*full)) full->pop_back();
  return *full + kPathSeparator;  // a drive root "C:\" comes back as it was
}

bool CreateFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

bool CreateFolders(const std::string& path) {
  // Each folder on the way, from the outermost; those that exist are kept.
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (IsPathSeparator(path[i]) && i > 0) CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
  }
  CreateDirectoryA(path.c_str(), nullptr);
  auto attributes = AttributesOf(path);
  return attributes && IsFolder(*attributes);
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool PathTaken(const std::string& native_path) { return AttributesOf(native_path).has_value(); }

std::optional<uint64_t> FreeDiskSpace(const std::string& folder) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

std::string ProgramFolder() {
  char module_path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module_path, MAX_PATH);
  char folder[MAX_PATH] = {};
  char* file_part = nullptr;
  GetFullPathNameA(module_path, MAX_PATH, folder, &file_part);
  if (file_part != nullptr) *file_part = '\0';
  return folder;
}

std::string InteractiveOutputBase() { return ProgramFolder(); }

std::string LastSystemError() {
  const DWORD code = GetLastError();
  char text[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                sizeof text, nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "system error " + std::to_string(code) : message;
}

// Names are created through the code-page functions, as they are written.
std::string NativeName(std::string_view cp932_name) { return std::string(cp932_name); }

}  // namespace keldor
