// What the page calls beside the command line (which it runs through
// callMain for init, list, verify and extract): a conversion that tells the
// page how it goes on, and one picture of a package at a time.
//
// The page runs the program in a worker; the functions below run on the
// program's main thread there, and each report reaches the page at once as
// a call of a function the worker put on the module (onProgress, onProblem,
// onPackage, onPicture).
#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/cp932.h"
#include "base/exit_codes.h"
#include "convert/conversion_run.h"
#include "inspect/reduced_picture.h"
#include "package/package_reader.h"
#include "platform/chosen_paths.h"
#include "platform/console.h"

// clang-format off
EM_JS(void, keldor_web_progress, (double entries_read, double entries_stored, double bytes_read,
                                   double bytes_stored), {
  if (Module["onProgress"]) Module["onProgress"](entries_read, entries_stored, bytes_read, bytes_stored);
});
EM_JS(void, keldor_web_problem, (const char* utf8, int length), {
  if (Module["onProblem"]) Module["onProblem"](UTF8ToString(utf8, length));
});
EM_JS(void, keldor_web_package_written, (const char* path, double entries, double bytes_in, double problems), {
  if (Module["onPackage"]) Module["onPackage"](UTF8ToString(path), entries, bytes_in, problems);
});
EM_JS(void, keldor_web_picture_ready, (int index, int width, int height, const uint8_t* rgba), {
  if (Module["onPicture"]) Module["onPicture"](index, width, height, HEAPU8.slice(rgba, rgba + width * height * 4));
});
// clang-format on

namespace keldor {
namespace {

// Counts as the progress line of the command line counts, handed to the
// page after every entry: the builder calls it on the program's main thread.
class PageProgress final : public BuildObserver {
 public:
  void EntryRead(uint64_t unpacked_size) override {
    ++entries_read_;
    bytes_read_ += unpacked_size;
    Tell();
  }
  void EntryStored(uint64_t unpacked_size, uint64_t) override {
    ++entries_stored_;
    bytes_stored_ += unpacked_size;
    Tell();
  }

 private:
  void Tell() const {
    keldor_web_progress(static_cast<double>(entries_read_), static_cast<double>(entries_stored_),
                        static_cast<double>(bytes_read_), static_cast<double>(bytes_stored_));
  }
  uint64_t entries_read_ = 0;
  uint64_t entries_stored_ = 0;
  uint64_t bytes_read_ = 0;
  uint64_t bytes_stored_ = 0;
};

// The batch run's standard error, a line at a time: each problem and the
// reason of a failure, as `keldor convert` writes them there.
class PageProblems final : public Console {
 public:
  void Write(std::string_view cp932_text) override { WriteNative(Cp932ToUtf8(cp932_text)); }
  void WriteNative(std::string_view native_text) override {
    pending_ += native_text;
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      keldor_web_problem(pending_.data(), static_cast<int>(end));
      pending_.erase(0, end + 1);
    }
  }
  // A last line without its line end.
  void Flush() {
    if (!pending_.empty()) keldor_web_problem(pending_.data(), static_cast<int>(pending_.size()));
    pending_.clear();
  }

 private:
  std::string pending_;
};

// Both choices are made on the page; there is no key to wait for.
class PageAnswers final : public UserInterface {
 public:
  PageAnswers(std::string settings, std::string folder) : settings_(std::move(settings)), folder_(std::move(folder)) {}
  std::optional<std::string> ChooseSettingsFile() override { return settings_; }
  std::optional<std::string> ChooseGameFolder() override { return folder_; }
  int ReadConsoleKey() override { return -1; }

 private:
  std::string settings_;
  std::string folder_;
};

// The package the pictures are read from, kept open between calls.
struct OpenPackage {
  std::string path;
  std::optional<PackageFile> file;
};
OpenPackage& ShownPackage() {
  static OpenPackage package;
  return package;
}

}  // namespace
}  // namespace keldor

extern "C" {

// `keldor convert SETTINGS GAME_DIR -o OUT_BASE` with the page as its
// terminal: the console text goes to standard output, each problem to
// onProblem, the progress to onProgress, and the package's path with the
// run's summary (entries, bytes read, problems counted) to onPackage.
// Returns the exit status.
EMSCRIPTEN_KEEPALIVE int keldor_web_convert(const char* settings, const char* game_folder, const char* out_base) {
  using namespace keldor;
  auto settings_path = AbsoluteFilePath(settings);
  auto folder = AbsoluteFolderPath(game_folder);
  auto output = AbsoluteFolderPath(out_base);
  if (!settings_path || !folder || !output) return kExitUsage;
  auto console = MakeStandardConsole();
  PageProblems problems;
  PageProgress progress;
  PageAnswers answers(*settings_path, *folder);
  RunSetup setup{*output, false};
  setup.observer = &progress;
  setup.diagnostics = &problems;
  RunSummary summary;
  const RunResult result = ConvertGame(*console, answers, setup, &summary);
  problems.Flush();
  if (result != RunResult::kPackageWritten) return kExitFailure;
  // What `keldor convert` sums up on its last line.
  keldor_web_package_written(summary.package_path.c_str(), static_cast<double>(summary.entries),
                             static_cast<double>(summary.bytes_in), static_cast<double>(summary.problems));
  return kExitOk;
}

// The entry at `index` of the package as the handheld shows it: RGBA, the
// mask as transparency, handed to onPicture. 0 when it was; 1 when the entry
// is no picture or cannot be read.
EMSCRIPTEN_KEEPALIVE int keldor_web_picture(const char* package_path, int index) {
  using namespace keldor;
  OpenPackage& package = ShownPackage();
  if (!package.file || package.path != package_path) {
    package.file.reset();
    Result<PackageFile> opened = PackageFile::Open(package_path);
    if (!opened) return 1;
    package.file.emplace(std::move(*opened));
    package.path = package_path;
  }
  const auto& entries = package.file->index().entries;
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return 1;
  UnpackedBody body = package.file->Unpack(entries[static_cast<size_t>(index)]);
  if (body.status != UnpackStatus::kOk) return 1;
  std::optional<ReducedPicture> picture = ParseReducedPicture(body.data);
  if (!picture || picture->width == 0 || picture->height == 0) return 1;
  std::vector<uint8_t> rgba(size_t{picture->width} * picture->height * 4);
  for (size_t y = 0; y < picture->height; ++y) {
    for (size_t x = 0; x < picture->width; ++x) {
      const Rgb8 color = ExpandRgb565(picture->PixelAt(x, y));
      uint8_t* pixel = &rgba[(y * picture->width + x) * 4];
      pixel[0] = color.red;
      pixel[1] = color.green;
      pixel[2] = color.blue;
      pixel[3] = picture->has_mask ? picture->mask[y * picture->width + x] : 255;
    }
  }
  keldor_web_picture_ready(index, static_cast<int>(picture->width), static_cast<int>(picture->height), rgba.data());
  return 0;
}

// Lets go of the package the pictures came from (a new one replaces it).
EMSCRIPTEN_KEEPALIVE void keldor_web_close_package() { keldor::ShownPackage().file.reset(); }
}
