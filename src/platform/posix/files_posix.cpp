// Files on POSIX. Paths from the settings are written for Windows, so a path
// is resolved one component at a time: an exact match first, then a match
// as Windows sees names (base/name_case.h), compared in their Shift-JIS form (a
// Japanese install copied to Linux has UTF-8 names on disk).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/cp932.h"
#include "base/name_case.h"
#include "base/shift_jis.h"
#include "platform/chosen_paths.h"
#include "platform/file_handles.h"
#include "platform/folder_names.h"
#include "platform/folders.h"
#include "platform/game_paths.h"
#include "platform/posix/locale_posix.h"
#include "platform/program_folder.h"
#include "platform/system_failure.h"

namespace keldor {

namespace {

bool Exists(const std::string& path, struct stat* info = nullptr) {
  struct stat local;
  return stat(path.empty() ? "." : path.c_str(), info ? info : &local) == 0;
}

std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

// The folder's names as the rule compares them; none when it cannot be read.
std::optional<std::vector<ListedName>> NamesIn(const std::string& folder) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<ListedName> names;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(ListedName{std::string(name), ShiftJisFormOfName(name), Utf8ToUtf16(name)});
  }
  closedir(dir);
  return names;
}

// The name in the folder that stands for the component, or none: the name
// itself, else one that is the same name to Windows (ＡＢ for ａｂ, Ⅰ for ⅰ),
// compared as the game knows names: in Shift-JIS (a UTF-8 name on disk in
// its Shift-JIS form), so that 〜 (U+301C) and ～ (U+FF5E) on disk both stand
// for 0x8160. The folder is listed once per run (platform/folder_names.h).
std::optional<std::string> MatchComponent(const std::string& folder, std::string_view component,
                                          FolderNameCache& cache) {
  if (Exists(Join(folder, component))) return std::string(component);
  // The character Windows opens for a code with two spellings on disk (～
  // U+FF5E for 0x8160, beside a 〜 U+301C), so that every form reads the
  // same file.
  if (const std::string as_windows = Cp932ToUtf8(component);
      as_windows != component && Exists(Join(folder, as_windows))) {
    return as_windows;
  }
  const FolderNames* names = cache.NamesIn(folder.empty() ? "." : folder, [&folder] { return NamesIn(folder); });
  if (names == nullptr) return std::nullopt;
  // A component typed in UTF-8 (the game folder) is compared in UTF-8 too.
  const ListedName* found =
      names->Find(component, IsUtf8(component) ? std::optional(Utf8ToUtf16(component)) : std::nullopt);
  if (found == nullptr) return std::nullopt;
  return found->held;
}

}  // namespace

namespace {

// The path with '/' between its components (a game's own paths have '\\',
// and a CP932 name may hold the byte '\\' in a character), when nothing is
// left to resolve in it: no empty, "." or ".." component.
std::optional<std::string> PlainNativePath(std::string_view path) {
  std::string native = IsPathSeparator(path.front()) ? "/" : "";
  for (std::string_view component : SplitPathComponents(path)) {
    if (component.empty() || component == "." || component == "..") return std::nullopt;
    native = Join(native, component);
  }
  if (native.empty() || native == "/") return std::nullopt;
  if (IsPathSeparator(path.back())) native.push_back('/');
  return native;
}

}  // namespace

namespace {

// ResolveExistingPath, and what the system said of the path it found.
std::optional<std::string> Resolve(std::string_view path, struct stat& info, FolderNameCache& names) {
  if (path.empty()) return std::nullopt;
  // A path that exists as it is written matches itself at every component:
  // one look at the whole path does for a look at each component (a game of
  // 40,000 files took init a million looks).
  if (std::optional<std::string> whole = PlainNativePath(path)) {
    if (Exists(*whole, &info)) {
      if (IsPathSeparator(path.back()) && !S_ISDIR(info.st_mode)) return std::nullopt;
      return whole;
    }
  }
  std::string current = IsPathSeparator(path.front()) ? "/" : "";
  for (std::string_view component : SplitPathComponents(path)) {
    if (component == ".") continue;
    if (component == "..") {
      current = Join(current, "..");
      continue;
    }
    auto match = MatchComponent(current, component, names);
    if (!match) return std::nullopt;
    current = Join(current, *match);
  }
  if (current.empty()) current = ".";
  if (!Exists(current, &info)) return std::nullopt;
  if (IsPathSeparator(path.back())) {
    if (!S_ISDIR(info.st_mode)) return std::nullopt;
    if (current.back() != '/') current.push_back('/');
  }
  return current;
}

}  // namespace

std::optional<std::string> ResolveExistingPath(std::string_view path, FolderNameCache& names) {
  struct stat info;
  return Resolve(path, info, names);
}

std::optional<std::string> ResolveExistingPath(std::string_view path) {
  FolderNameCache once;
  return ResolveExistingPath(path, once);
}

namespace {

// Why the last open failed where errno has no words of its own (a pipe is
// no error to the system); cleared by every open.
thread_local std::string refusal;

void Refuse(std::string reason) {
  refusal = std::move(reason);
  errno = EINVAL;
}

// What a node that is neither a file nor a folder is, for the refusal.
std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  return "not a plain file";
}

// Why a name that is in the listing cannot be opened, where the system's
// own words would mislead: a socket (which no open reaches), a link that
// leads nowhere, back to itself, or through a folder that cannot be entered.
void ExplainUnreachable(const std::string& native) {
  struct stat link;
  struct stat target;
  if (lstat(native.c_str(), &link) != 0) return;
  if (stat(native.c_str(), &target) == 0) {
    if (!S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) Refuse(KindOf(target.st_mode));
    return;
  }
  const int cause = errno;
  if (!S_ISLNK(link.st_mode)) return;
  if (cause == ENOENT || cause == ENOTDIR)
    Refuse("a link whose target is not there");
  else if (cause == ELOOP)
    Refuse("a link that leads back to itself");
  else
    Refuse("a link whose target cannot be reached (" + std::string(std::strerror(cause)) + ")");
}

// The native path of the file the settings path names, also when only a
// link that leads nowhere stands there (so that the refusal can say so).
std::optional<std::string> NameInItsFolder(std::string_view path, FolderNameCache& names) {
  const size_t cut = LastSeparator(path);
  std::optional<std::string> folder = cut == std::string_view::npos
                                          ? std::optional<std::string>("")
                                          : ResolveExistingPath(path.substr(0, cut + 1), names);
  if (!folder) return std::nullopt;
  std::optional<std::string> name =
      MatchComponent(*folder, path.substr(cut == std::string_view::npos ? 0 : cut + 1), names);
  if (!name) return std::nullopt;
  return Join(*folder, *name);
}

}  // namespace

namespace {

// Opens the file at the native path; `seen` is what a look at the path just
// before said of it, when there was one.
Result<InputFile> OpenFound(const std::string& native_path, [[maybe_unused]] const struct stat* seen) {
  // Opening a pipe for reading waits for a writer, and a device may never
  // answer: the kind is checked on the open descriptor, which a check
  // before the open could not promise (the name may change in between).
#ifdef __EMSCRIPTEN__
  // The WebAssembly runtime's file system under node drops O_NONBLOCK, so
  // there the kind is checked before the open as well: a pipe would block
  // the whole program. A path just resolved comes with what the system
  // said of it then, which does for that look.
  struct stat ahead {};
  if (seen == nullptr && stat(native_path.c_str(), &ahead) == 0) seen = &ahead;
  if (seen != nullptr && !S_ISREG(seen->st_mode) && !S_ISDIR(seen->st_mode)) {
    Refuse(KindOf(seen->st_mode));
    return LastSystemFailure();
  }
#endif
  const int fd = open(native_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int cause = errno;
    ExplainUnreachable(native_path);
    if (refusal.empty()) errno = cause;
    return LastSystemFailure();
  }
  struct stat info {};
  const bool known = fstat(fd, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    const int cause = errno;
    close(fd);
    if (!known) {
      errno = cause;
    } else if (S_ISDIR(info.st_mode)) {
      errno = EISDIR;
    } else {
      Refuse(KindOf(info.st_mode));
    }
    return LastSystemFailure();
  }
#ifndef __EMSCRIPTEN__
  // (The WebAssembly runtime's files never wait, whatever the flag says.)
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
#endif
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    const int cause = errno;
    close(fd);
    errno = cause;
    return LastSystemFailure();
  }
  return InputFile(FileHandle(file), static_cast<uint64_t>(info.st_size));
}

}  // namespace

Result<InputFile> OpenNativeInputFile(const std::string& native_path) {
  refusal.clear();
  return OpenFound(native_path, nullptr);
}

Result<InputFile> OpenInputFile(std::string_view path, FolderNameCache& names) {
  refusal.clear();
  struct stat info;
  auto native = Resolve(path, info, names);
  if (!native) {
    std::optional<std::string> named = NameInItsFolder(path, names);
    errno = ENOENT;
    if (named) ExplainUnreachable(*named);
    return LastSystemFailure();
  }
  return OpenFound(*native, &info);
}

Result<InputFile> OpenInputFile(std::string_view path) {
  FolderNameCache once;
  return OpenInputFile(path, once);
}

namespace {

std::string Absolute(const std::string& typed) {
  std::error_code error;
  return std::filesystem::absolute(std::filesystem::path(typed), error).lexically_normal().string();
}

}  // namespace

std::optional<std::string> AbsoluteFilePath(const std::string& typed) {
  std::string path = Absolute(typed);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  return path;
}

std::optional<std::string> AbsoluteFolderPath(const std::string& typed) {
  // The system resolves ".." after following a link ("link/.." is the
  // folder above the link's target), so the typed path decides which folder
  // is meant; its lexical form is kept only where it names that same folder.
  std::error_code error;
  const std::filesystem::path as_typed = std::filesystem::absolute(std::filesystem::path(typed), error);
  if (error || !std::filesystem::is_directory(as_typed, error)) return std::nullopt;
  std::string path = as_typed.lexically_normal().string();
  if (!std::filesystem::equivalent(path, as_typed, error) || error) {
    path = std::filesystem::canonical(as_typed, error).string();
    if (error) return std::nullopt;
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path + "/";
}

Result<Done> CreateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0) return LastSystemFailure();
  return Done{};
}

Result<Done> CreateFolders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  std::error_code checked;
  if (std::filesystem::is_directory(path, checked)) return Done{};
  // A file in the way has no error of its own.
  errno = error ? error.value() : EEXIST;
  return LastSystemFailure();
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool RemoveEmptyFolder(const std::string& path) { return rmdir(path.c_str()) == 0; }

bool PathTaken(const std::string& native_path) {
  struct stat info;
  return lstat(native_path.c_str(), &info) == 0;
}

std::optional<uint64_t> FreeDiskSpace(const std::string& folder) {
  struct statvfs disk;
  if (statvfs(folder.c_str(), &disk) != 0) return std::nullopt;
  return static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
}

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return "./";
  std::string path(buffer.data(), static_cast<size_t>(length));
  return path.substr(0, path.rfind('/') + 1);
}

std::string InteractiveOutputBase() {
  std::error_code error;
  std::string current = std::filesystem::current_path(error).string();
  if (error || current.empty()) return "./";
  return current.ends_with('/') ? current : current + '/';
}

std::string LastSystemError() {
  if (!refusal.empty() && errno == EINVAL) return refusal;
  return std::strerror(errno);
}

bool LastSystemErrorIsNotFound() { return errno == ENOENT || errno == ENOTDIR; }

Error LastSystemFailure() {
  const bool not_found = LastSystemErrorIsNotFound();
  return Error{LastSystemError(), not_found ? ErrorKind::kNotFound : ErrorKind::kFailed};
}

std::string NativeName(std::string_view cp932_name) {
#ifdef __EMSCRIPTEN__
  // The WebAssembly file system takes every name as UTF-8 and decodes a byte
  // that starts no sequence by hand (80 80 80 6E reads as "."), so it gets
  // nothing else, whatever the locale.
  return Cp932ToWellFormedUtf8(cp932_name);
#else
  return LocaleIsUtf8() ? Cp932ToUtf8(cp932_name) : std::string(cp932_name);
#endif
}

}  // namespace keldor
