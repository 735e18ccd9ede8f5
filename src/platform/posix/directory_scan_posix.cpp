// Directory listings on POSIX. The order is the one an NTFS listing gives for
// such names (bytes compared with ASCII letters upper-cased, ties by the raw
// bytes), so a package comes out the same on every machine.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "base/ascii_case.h"
#include "base/shift_jis.h"
#include "base/wildcard.h"
#include "platform/directory_scan.h"
#include "platform/game_paths.h"
#include "platform/text.h"

namespace keldor {

namespace {

// The name as the game knows it: a UTF-8 name on disk is given in its CP932
// form (opening it finds the UTF-8 file again), other names as they are.
std::string ListedName(const std::string& name) {
  bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return name;
  return Utf8ToCp932(name).value_or(name);
}

class PosixListing final : public DirectoryListing {
 public:
  PosixListing(std::vector<std::string> names, bool failed) : names_(std::move(names)), failed_(failed) {}

  std::optional<DirectoryEntry> Next() override {
    if (next_ >= names_.size()) return std::nullopt;
    return DirectoryEntry{names_[next_++], false};
  }
  bool Failed() const override { return failed_; }

 private:
  std::vector<std::string> names_;
  bool failed_;
  size_t next_ = 0;
};

}  // namespace

std::unique_ptr<DirectoryListing> ListDirectory(std::string_view pattern) {
  size_t cut = LastSeparator(pattern);
  std::string_view folder_part = cut == std::string_view::npos ? std::string_view() : pattern.substr(0, cut + 1);
  std::string_view name_pattern = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);

  auto folder = folder_part.empty() ? std::optional<std::string>("./") : ResolveExistingPath(folder_part);
  if (!folder) return nullptr;
  DIR* dir = opendir(folder->c_str());
  if (dir == nullptr) return nullptr;

  std::string utf8_pattern = Cp932ToUtf8(name_pattern);
  std::vector<std::string> names;
  bool failed = false;
  while (true) {
    // readdir gives none both at the end and on an error; only errno tells.
    errno = 0;
    dirent* entry = readdir(dir);
    if (entry == nullptr) {
      failed = errno != 0;
      break;
    }
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesWildcard(name_pattern, name) && !MatchesWildcard(utf8_pattern, name)) continue;
    struct stat info;
    std::string full = *folder + (folder->back() == '/' ? "" : "/") + name;
    if (stat(full.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    names.push_back(ListedName(name));
  }
  closedir(dir);
  if (names.empty() && !failed) return nullptr;
  std::sort(names.begin(), names.end(), ListingLess);
  return std::make_unique<PosixListing>(std::move(names), failed);
}

}  // namespace keldor
