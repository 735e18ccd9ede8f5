// Finding a name of the settings in a folder whose disk spells it otherwise:
// another letter case (DATA for data), or the other character of a Shift-JIS
// code with two spellings (〜 U+301C, as a copy made through the standard
// mapping names a file, for the settings' 0x8160, which Windows opens as ～
// U+FF5E). Every form looks for such a name by this one rule, so one folder
// gives one package on every system; and only when the name as written is
// not there, so the common case costs nothing.
//
// A run keeps what it has read: each folder it searches is listed once, and
// its names are kept until the run ends (a game that changes on disk during
// a run is not followed).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "platform/directory_scan.h"
#include "platform/file_handles.h"

namespace keldor {

// One name as the system lists it, in the forms the rule compares.
struct ListedName {
  // The name as the program holds it: the bytes on POSIX, Shift-JIS with the
  // characters it lacks carried along on Windows.
  std::string held;
  // Its Shift-JIS form, when it has one.
  std::optional<std::string> shift_jis;
  // The characters the system holds it in.
  std::u16string units;
};

// The names of one folder, ready for the rule.
class FolderNames {
 public:
  explicit FolderNames(std::vector<ListedName> names);

  // The name that stands for the component, or none: one whose Shift-JIS
  // form (or held form) is the component's bytes, else one that is the same
  // name to Windows in Shift-JIS (base/name_case.h), else, for a component
  // that has no Shift-JIS bytes to compare (`units`: one typed in UTF-8 on
  // POSIX, one with carried characters on Windows), one with the same
  // characters but for case. Among several, the first in the order of the
  // held bytes, so the choice is the same on every machine.
  const ListedName* Find(std::string_view component, const std::optional<std::u16string>& units) const;

 private:
  std::vector<ListedName> names_;  // by held bytes
  std::unordered_map<std::string, size_t> by_bytes_;
  std::unordered_map<std::u16string, size_t> by_shift_jis_name_;
  std::unordered_map<std::u16string, size_t> by_units_;
};

// The folders a run has searched, each listed once, by the system's path of
// the folder.
class FolderNameCache {
 public:
  // The names of the folder; `list` reads them the first time the folder is
  // asked for. None when the folder cannot be read (which is kept too).
  const FolderNames* NamesIn(const std::string& folder,
                             const std::function<std::optional<std::vector<ListedName>>()>& list);
  // How many folders have been listed so far.
  size_t folders_listed() const { return folders_.size(); }

 private:
  std::unordered_map<std::string, std::unique_ptr<FolderNames>> folders_;
};

// The calls of game_paths.h and directory_scan.h for a run: a name that must
// be searched for is found through the run's cache.
std::optional<std::string> ResolveExistingPath(std::string_view path, FolderNameCache& names);
[[nodiscard]] Result<InputFile> OpenInputFile(std::string_view path, FolderNameCache& names);
std::unique_ptr<DirectoryListing> ListDirectory(std::string_view pattern, FolderNameCache& names);

}  // namespace keldor
