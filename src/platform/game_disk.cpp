#include "platform/game_disk.h"

#include "platform/file_handles.h"
#include "platform/folder_listing.h"
#include "platform/folder_names.h"
#include "platform/game_paths.h"

namespace keldor {

namespace {

class SystemFile final : public GameFile {
 public:
  explicit SystemFile(InputFile file) : file_(std::move(file)) {}
  uint64_t size() const override { return file_.size(); }
  size_t ReadAt(uint64_t offset, std::span<uint8_t> out) override { return file_.ReadAt(offset, out); }
  const std::string& read_error() const override { return file_.read_error(); }

 private:
  InputFile file_;
};

class SystemDisk final : public GameDisk {
 public:
  std::unique_ptr<DirectoryListing> List(std::string_view pattern) override { return ListDirectory(pattern); }

  Result<std::unique_ptr<GameFile>> Open(std::string_view path) override {
    Result<InputFile> file = OpenInputFile(path);
    // The failure keeps its kind: a file that is not there reads the same on
    // every system, any other cause in the system's own words.
    if (!file) return file.why();
    return SystemGameFile(std::move(*file));
  }

  bool Exists(std::string_view path) override { return ResolveExistingPath(path).has_value(); }

  std::optional<std::string> FolderError(std::string_view folder) override { return ListSubfolders(folder).error; }
};

}  // namespace

RunGameDisk::RunGameDisk() : names_(std::make_unique<FolderNameCache>()) {}

RunGameDisk::~RunGameDisk() = default;

std::unique_ptr<DirectoryListing> RunGameDisk::List(std::string_view pattern) {
  return ListDirectory(pattern, *names_);
}

Result<std::unique_ptr<GameFile>> RunGameDisk::Open(std::string_view path) {
  Result<InputFile> file = OpenInputFile(path, *names_);
  if (!file) return file.why();
  return SystemGameFile(std::move(*file));
}

bool RunGameDisk::Exists(std::string_view path) { return ResolveExistingPath(path, *names_).has_value(); }

// Asked only of a folder whose listing gave nothing: once an item at most.
std::optional<std::string> RunGameDisk::FolderError(std::string_view folder) { return ListSubfolders(folder).error; }

size_t RunGameDisk::folders_listed() const { return names_->folders_listed(); }

std::unique_ptr<GameFile> SystemGameFile(InputFile file) { return std::make_unique<SystemFile>(std::move(file)); }

GameDisk& SystemGameDisk() {
  static SystemDisk disk;  // no state: one for the whole process
  return disk;
}

}  // namespace keldor
