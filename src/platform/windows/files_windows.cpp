// Files and folders on Windows, through the system's wide calls: a path is
// held in Shift-JIS (system_text.h) and given to the system in UTF-16, long
// ones in the "\\?\" form. The file system itself resolves the paths of the
// settings (either separator, any letter case); a path it does not find is
// looked for by the rule every form shares (platform/folder_names.h).
#include <vector>

#include "base/cp932.h"
#include "base/shift_jis.h"
#include "platform/chosen_paths.h"
#include "platform/file_handles.h"
#include "platform/folders.h"
#include "platform/game_paths.h"
#include "platform/program_folder.h"
#include "platform/system_failure.h"
#include "platform/windows/paths_by_rule.h"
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

// CreateDirectoryW takes the least: room for an 8.3 name after the folder.
constexpr size_t kShortPathLimit = MAX_PATH - 12;

// An absolute path as the system's calls take it: as it is while it is
// short, else in the "\\?\" form.
std::wstring ForSystem(const std::wstring& absolute) {
  if (absolute.size() < kShortPathLimit || absolute.starts_with(L"\\\\?\\")) return absolute;
  if (absolute.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + absolute.substr(2);
  return L"\\\\?\\" + absolute;
}

std::optional<DWORD> SystemAttributesOf(const std::wstring& absolute) {
  const DWORD attributes = GetFileAttributesW(ForSystem(absolute).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

std::optional<std::wstring> FullWidePathOf(const std::wstring& wide) {
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::vector<wchar_t> full(needed + 1);
  const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return std::nullopt;
  return std::wstring(full.data(), length);
}

// The folder's names (the folder ends with a separator) as the rule compares
// them: a name the system spells with another character of a Shift-JIS code
// than our table reads that code as (〜 U+301C, as a Mac or a CD names it,
// for 0x8160, which is ～ U+FF5E to Windows) has the code's Shift-JIS form.
std::optional<std::vector<ListedName>> NamesIn(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE listing = FindFirstFileW(ForSystem(folder + L"*").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<ListedName> names;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    std::string held = NativeOf(name);
    std::optional<std::string> shift_jis = HasCarriedCharacters(held) ? std::nullopt : std::optional(held);
    names.push_back(ListedName{std::move(held), std::move(shift_jis), std::u16string(name.begin(), name.end())});
  } while (FindNextFileW(listing, &found));
  FindClose(listing);
  return names;
}

std::optional<std::string> FullPathOf(const std::string& typed) {
  const std::optional<std::wstring> full = FullWidePathOf(WideOf(typed));
  if (!full) return std::nullopt;
  return NativeOf(*full);
}

}  // namespace

std::optional<std::wstring> SystemPathByRule(std::string_view path, FolderNameCache& names) {
  // Made whole by the system first: the drive or share, the current folder,
  // "." and ".." are its own to resolve.
  const std::optional<std::wstring> full = FullWidePathOf(WideOf(path));
  if (!full) return std::nullopt;
  // The longest start of the path that is a folder as written is kept as
  // the system has it; only the components after it are looked for.
  size_t rest = std::wstring::npos;
  for (size_t cut = full->rfind(L'\\'); cut != std::wstring::npos;
       cut = cut == 0 ? std::wstring::npos : full->rfind(L'\\', cut - 1)) {
    const std::optional<DWORD> attributes = SystemAttributesOf(full->substr(0, cut + 1));
    if (attributes && IsFolder(*attributes)) {
      rest = cut + 1;
      break;
    }
  }
  if (rest == std::wstring::npos) return std::nullopt;
  std::wstring current = full->substr(0, rest);
  while (rest < full->size()) {
    size_t end = full->find(L'\\', rest);
    if (end == std::wstring::npos) end = full->size();
    const std::wstring component = full->substr(rest, end - rest);
    rest = end + 1;
    if (component.empty()) continue;
    if (!current.empty() && current.back() != L'\\') current.push_back(L'\\');
    if (SystemAttributesOf(current + component)) {
      current += component;
      continue;
    }
    const FolderNames* listed = names.NamesIn(Utf16ToUtf8(std::u16string(current.begin(), current.end())),
                                              [&current] { return NamesIn(current); });
    if (listed == nullptr) return std::nullopt;
    // A component with a character that has no Shift-JIS form has no bytes
    // to compare: its characters are compared instead.
    const std::string held = NativeOf(component);
    const ListedName* name = listed->Find(held, HasCarriedCharacters(held)
                                                    ? std::optional(std::u16string(component.begin(), component.end()))
                                                    : std::nullopt);
    if (name == nullptr) return std::nullopt;
    current.append(name->units.begin(), name->units.end());
  }
  return ForSystem(current);
}

namespace {

// What the system says of the settings path, found as written or else by
// the rule; none when it is not there either way.
struct Found {
  std::wstring path;  // as the system's calls take it
  DWORD attributes;
};
std::optional<Found> FindPath(std::string_view path, FolderNameCache& names) {
  if (std::optional<DWORD> attributes = AttributesOf(std::string(path))) return Found{SystemPath(path), *attributes};
  std::optional<std::wstring> by_rule = SystemPathByRule(path, names);
  if (!by_rule) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(by_rule->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return Found{std::move(*by_rule), attributes};
}

}  // namespace

std::optional<std::string> ResolveExistingPath(std::string_view path, FolderNameCache& names) {
  const std::optional<Found> found = FindPath(path, names);
  if (!found) return std::nullopt;
  if (EndsWithSeparator(std::string(path)) && !IsFolder(found->attributes)) return std::nullopt;
  // Held in Shift-JIS, where 〜 and ～ are one code: the calls that reach the
  // file or folder itself find it again by the rule.
  return std::string(path);
}

std::optional<std::string> ResolveExistingPath(std::string_view path) {
  FolderNameCache once;
  return ResolveExistingPath(path, once);
}

Result<InputFile> OpenInputFile(std::string_view path, FolderNameCache& names) {
  const std::optional<Found> found = FindPath(path, names);
  if (!found) {
    // The listing's own end is no reason to give: the file is not there.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return LastSystemFailure();
  }
  if (IsFolder(found->attributes)) {
    // What the system answers when a folder is opened as a file.
    SetLastError(ERROR_ACCESS_DENIED);
    return LastSystemFailure();
  }
  std::FILE* file = _wfopen(found->path.c_str(), L"rb");
  if (file == nullptr) return LastSystemFailure();
  return InputFile(FileHandle(file));
}

Result<InputFile> OpenInputFile(std::string_view path) {
  FolderNameCache once;
  return OpenInputFile(path, once);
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
