// Files and folders on Windows, through the system's wide calls: a path is
// held in Shift-JIS (system_text.h) and given to the system in UTF-16, long
// ones in the "\\?\" form. The file system itself resolves the paths of the
// settings (either separator, any letter case).
#include <vector>

#include "base/name_case.h"
#include "base/shift_jis.h"
#include "platform/chosen_paths.h"
#include "platform/file_handles.h"
#include "platform/folders.h"
#include "platform/game_paths.h"
#include "platform/program_folder.h"
#include "platform/system_failure.h"
#include "platform/windows/system_text.h"
#include "platform/windows/windows_api.h"

namespace keldor {

namespace {

std::optional<DWORD> AttributesOf(const std::string& path) {
  DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// A 0x5C byte can be the second half of a character (ソ, 表): the last
// separator is found by the one character rule.
bool EndsWithSeparator(const std::string& path) { return !path.empty() && LastSeparator(path) == path.size() - 1; }

// The system's path of a file whose name the system spells with another
// character of the same Shift-JIS code than our table reads it as: 〜 (U+301C,
// as a Mac or a CD names it) for the settings' 0x8160, which is ～ (U+FF5E) on
// Windows. The file's folder is listed and its names compared in Shift-JIS,
// as Windows sees names (base/name_case.h). None when no name there has that
// form.
std::optional<std::wstring> SameNameInShiftJis(const std::string& path) {
  const size_t cut = LastSeparator(path);
  if (cut == std::string::npos || cut + 1 == path.size()) return std::nullopt;
  const std::wstring folder = SystemPath(path.substr(0, cut + 1));
  const std::string_view name = std::string_view(path).substr(cut + 1);
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW((folder + L"*").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::wstring> match;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && SameName(NativeOf(found.cFileName), name)) {
      match = folder + found.cFileName;
    }
  } while (!match && FindNextFileW(listing, &found));
  FindClose(listing);
  return match;
}

std::optional<std::string> FullPathOf(const std::string& typed) {
  const std::wstring wide = WideOf(typed);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::vector<wchar_t> full(needed + 1);
  const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return std::nullopt;
  return NativeOf(std::wstring_view(full.data(), length));
}

}  // namespace

std::optional<std::string> ResolveExistingPath(std::string_view path) {
  std::string native(path);
  auto attributes = AttributesOf(native);
  if (!attributes) return std::nullopt;
  if (EndsWithSeparator(native) && !IsFolder(*attributes)) return std::nullopt;
  return native;
}

Result<InputFile> OpenInputFile(std::string_view path) {
  std::string native(path);
  auto attributes = AttributesOf(native);
  if (attributes && IsFolder(*attributes)) {
    // What the system answers when a folder is opened as a file.
    SetLastError(ERROR_ACCESS_DENIED);
    return LastSystemFailure();
  }
  if (attributes) return OpenNativeInputFile(native);
  const std::optional<std::wstring> other_spelling = SameNameInShiftJis(native);
  if (!other_spelling) {
    // The listing's own end is no reason to give: the file is not there.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return LastSystemFailure();
  }
  std::FILE* file = _wfopen(other_spelling->c_str(), L"rb");
  if (file == nullptr) return LastSystemFailure();
  return InputFile(FileHandle(file));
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

Result<Done> CreateFolder(const std::string& path) {
  if (CreateDirectoryW(SystemPath(path).c_str(), nullptr) == 0) return LastSystemFailure();
  return Done{};
}

Result<Done> CreateFolders(const std::string& path) {
  // Each folder on the way, from the outermost; those that exist are kept.
  for (size_t i = 0; i < path.size(); i += CharacterLength(path, i)) {
    if (IsPathSeparator(path[i]) && i > 0) CreateDirectoryW(SystemPath(path.substr(0, i)).c_str(), nullptr);
  }
  const bool made = CreateDirectoryW(SystemPath(path).c_str(), nullptr) != 0;
  const Error why = made ? Error{} : LastSystemFailure();
  auto attributes = AttributesOf(path);
  if (attributes && IsFolder(*attributes)) return Done{};
  return made ? Failure{"a file stands in the way"} : why;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(SystemPath(path).c_str()) != 0; }

bool RemoveEmptyFolder(const std::string& path) { return RemoveDirectoryW(SystemPath(path).c_str()) != 0; }

bool PathTaken(const std::string& native_path) { return AttributesOf(native_path).has_value(); }

std::optional<uint64_t> FreeDiskSpace(const std::string& folder) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(SystemPath(folder).c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

std::string ProgramFolder() {
  // The module's path may be longer than MAX_PATH; the buffer grows until it fits.
  std::vector<wchar_t> module_path(MAX_PATH);
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, module_path.data(), static_cast<DWORD>(module_path.size()));
    if (length == 0) return ".\\";
    if (length < module_path.size()) {
      std::wstring_view path(module_path.data(), length);
      return NativeOf(path.substr(0, path.find_last_of(L"\\/") + 1));
    }
    module_path.resize(module_path.size() * 2);
  }
}

std::string InteractiveOutputBase() { return ProgramFolder(); }

bool LastSystemErrorIsNotFound() {
  const DWORD code = GetLastError();
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

Error LastSystemFailure() {
  const bool not_found = LastSystemErrorIsNotFound();
  return Error{LastSystemError(), not_found ? ErrorKind::kNotFound : ErrorKind::kFailed};
}

std::string LastSystemError() {
  const DWORD code = GetLastError();
  wchar_t text[512] = {};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                static_cast<DWORD>(std::size(text)), nullptr);
  std::wstring message(text, length);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.')) {
    message.pop_back();
  }
  return message.empty() ? "system error " + std::to_string(code) : NativeOf(message);
}

// Names are held in Shift-JIS, as the settings write them.
std::string NativeName(std::string_view cp932_name) { return std::string(cp932_name); }

FILE* OpenNativeStream(const std::string& native_path, const wchar_t* mode) {
  return _wfopen(SystemPath(native_path).c_str(), mode);
}

}  // namespace keldor
