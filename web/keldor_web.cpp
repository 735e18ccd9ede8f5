// What the page calls beside the command line (which it runs through
// callMain for verify and extract): init and a conversion that tell the page
// what they did as data (JSON), the index of a package, and one picture of a
// package at a time. The page never reads the console's text for facts.
//
// The page runs the program in a worker; the functions below run on the
// program's main thread there, and each report reaches the page at once as
// a call of a function the worker put on the module (onProgress, onProblem,
// onPackage, onPicture).
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/cp932.h"
#include "base/exit_codes.h"
#include "convert/conversion_run.h"
#include "init/init_command.h"
#include "inspect/reduced_picture.h"
#include "package/package_builder.h"
#include "package/package_reader.h"
#include "platform/chosen_paths.h"
#include "platform/console.h"
#include "platform/folders.h"

// clang-format off
EM_JS(void, keldor_web_progress, (double entries_read, double entries_stored, double bytes_read,
                                   double bytes_stored), {
  if (Module["onProgress"]) Module["onProgress"](entries_read, entries_stored, bytes_read, bytes_stored);
});
EM_JS(void, keldor_web_problem, (const char* json), {
  if (Module["onProblem"]) Module["onProblem"](JSON.parse(UTF8ToString(json)));
});
EM_JS(void, keldor_web_reason, (const char* utf8, int length), {
  if (Module["onReason"]) Module["onReason"](UTF8ToString(utf8, length));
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

// A JSON text built up piece by piece; strings arrive as UTF-8.
class Json {
 public:
  Json& Raw(std::string_view text) {
    Comma();
    text_ += text;
    return *this;
  }
  Json& Key(std::string_view key) {
    Comma();
    Quote(key);
    text_ += ':';
    first_ = true;
    return *this;
  }
  Json& String(std::string_view value) {
    Comma();
    Quote(value);
    return *this;
  }
  // CP932 text of the game or the settings.
  Json& Text(std::string_view cp932) { return String(Cp932ToUtf8(cp932)); }
  Json& Number(double value) {
    Comma();
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.17g", value);
    text_ += digits;
    return *this;
  }
  Json& Open(char bracket) {
    Comma();
    text_ += bracket;
    first_ = true;
    return *this;
  }
  Json& Close(char bracket) {
    text_ += bracket;
    first_ = false;
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  void Comma() {
    if (!first_) text_ += ',';
    first_ = false;
  }
  void Quote(std::string_view value) {
    text_ += '"';
    for (const char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        text_ += '\\';
        text_ += c;
      } else if (byte < 0x20) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
        text_ += escaped;
      } else {
        text_ += c;
      }
    }
    text_ += '"';
  }
  std::string text_;
  bool first_ = true;
};

// A JSON text the page reads after the call returns: kept until the next one.
const char* Handed(std::string text) {
  static std::string kept;
  kept = std::move(text);
  return kept.c_str();
}

const char* WeightName(Weight weight) {
  switch (weight) {
    case Weight::kWarning:
      return "warning";
    case Weight::kAltered:
      return "altered";
    case Weight::kFailure:
      return "failure";
  }
  return "altered";
}

// Counts as the progress line of the command line counts, handed to the
// page after every entry: the builder calls it on the program's main thread.
// The page draws the progress ten times a second at most, and a game of
// 40,000 small files gives 80,000 events: they reach the page in bunches
// (every 256 events, or each MiB read or stored), and the last as it ends.
class PageProgress final : public BuildObserver {
 public:
  void EntryRead(uint64_t unpacked_size) override {
    ++entries_read_;
    bytes_read_ += unpacked_size;
    Counted(unpacked_size);
  }
  void EntryStored(uint64_t unpacked_size, uint64_t) override {
    ++entries_stored_;
    bytes_stored_ += unpacked_size;
    Counted(unpacked_size);
  }
  // Tells what is not told yet.
  void Flush() {
    if (events_untold_ > 0) Tell();
  }

 private:
  static constexpr uint32_t kEventsPerTelling = 256;
  static constexpr uint64_t kBytesPerTelling = 1u << 20;

  void Counted(uint64_t bytes) {
    ++events_untold_;
    bytes_untold_ += bytes;
    if (events_untold_ >= kEventsPerTelling || bytes_untold_ >= kBytesPerTelling) Tell();
  }
  void Tell() {
    events_untold_ = 0;
    bytes_untold_ = 0;
    keldor_web_progress(static_cast<double>(entries_read_), static_cast<double>(entries_stored_),
                        static_cast<double>(bytes_read_), static_cast<double>(bytes_stored_));
  }
  uint64_t entries_read_ = 0;
  uint64_t entries_stored_ = 0;
  uint64_t bytes_read_ = 0;
  uint64_t bytes_stored_ = 0;
  uint32_t events_untold_ = 0;
  uint64_t bytes_untold_ = 0;
};

// The batch run's standard error, a line at a time. Each problem reaches
// the page as data through the reporter's watcher, and then its line here:
// that line is passed over; any other line is the reason a step failed.
class PageReasons final : public Console {
 public:
  void Write(std::string_view cp932_text) override { WriteNative(Cp932ToUtf8(cp932_text)); }
  void WriteNative(std::string_view native_text) override {
    pending_ += native_text;
    for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      Line(std::string_view(pending_).substr(0, end));
      pending_.erase(0, end + 1);
    }
  }
  // A last line without its line end.
  void Flush() {
    if (!pending_.empty()) Line(pending_);
    pending_.clear();
  }
  // The line the reporter writes next is the problem's.
  void ExpectProblemLine() { ++problem_lines_; }

 private:
  void Line(std::string_view line) {
    if (problem_lines_ > 0) {
      --problem_lines_;
      return;
    }
    keldor_web_reason(line.data(), static_cast<int>(line.size()));
  }
  std::string pending_;
  size_t problem_lines_ = 0;
};

// One problem as the page shows it: the weight, where, and what, with the
// line `keldor convert` writes for it on standard error.
std::string ProblemJson(const Problem& problem, std::string_view place) {
  const std::string line =
      "keldor: " + (place.empty() ? std::string() : std::string(place) + ": ") + problem.Sentence();
  Json json;
  json.Open('{');
  json.Key("kind").String(KindName(problem.kind));
  json.Key("weight").String(WeightName(problem.weight()));
  json.Key("item").Text(place);
  json.Key("file").Text(problem.file);
  json.Key("entry").Text(problem.entry);
  json.Key("what").Text(problem.Sentence());
  json.Key("line").Text(line);
  json.Close('}');
  return json.text();
}

// The console as main sets it up (its text is UTF-8 where the locale says
// so, as the page's is), once, also when no command ran through main before.
void SetUpConsoleOnce() {
  static const bool set_up = (SetUpConsole(), true);
  (void)set_up;
}

// Standard output of a run, passed on 64 KiB at a time: a line at a time, a
// game of 40,000 files made some 40,000 calls into the page's runtime. The
// page takes a run's output whole once it has ended, and asks no questions
// on the way, so nothing waits for a line. The text is UTF-8, as the page
// reads it.
class BunchedOutput final : public Console {
 public:
  explicit BunchedOutput(std::unique_ptr<Console> output) : output_(std::move(output)) {}
  ~BunchedOutput() override { Flush(); }
  void Write(std::string_view cp932_text) override { Keep(Cp932ToUtf8(cp932_text)); }
  void WriteNative(std::string_view native_text) override { Keep(native_text); }

 private:
  static constexpr size_t kBunch = 64 * 1024;

  void Keep(std::string_view text) {
    kept_ += text;
    if (kept_.size() >= kBunch) Flush();
  }
  void Flush() {
    if (kept_.empty()) return;
    output_->WriteNative(kept_);
    kept_.clear();
  }

  std::unique_ptr<Console> output_;
  std::string kept_;
};

// Console text kept as lines (UTF-8), for a report the page lays out itself.
class CollectedText final : public Console {
 public:
  void Write(std::string_view cp932_text) override { text_ += Cp932ToUtf8(cp932_text); }
  void WriteNative(std::string_view native_text) override { text_ += native_text; }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text_.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text_.substr(start, end - start));
    }
    if (start < text_.size()) lines.push_back(text_.substr(start));
    return lines;
  }

 private:
  std::string text_;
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

// `keldor convert SETTINGS GAME_DIR -o OUT_BASE` (or `--dry-run`) with the
// page as its terminal: the console text goes to standard output, each
// problem as data to onProblem, the reason of a failure to onReason, the
// progress to onProgress, and the package's path with the run's summary
// (entries, bytes read, problems counted) to onPackage. Returns the exit
// status.
EMSCRIPTEN_KEEPALIVE int keldor_web_convert(const char* settings, const char* game_folder, const char* out_base,
                                            int dry_run) {
  using namespace keldor;
  SetUpConsoleOnce();
  auto settings_path = AbsoluteFilePath(settings);
  auto folder = AbsoluteFolderPath(game_folder);
  auto output = AbsoluteFolderPath(out_base);
  if (!settings_path || !folder || !output) return kExitUsage;
  auto console = std::make_unique<BunchedOutput>(MakeStandardConsole());
  PageReasons reasons;
  PageProgress progress;
  PageAnswers answers(*settings_path, *folder);
  RunSetup setup{*output, false};
  setup.observer = &progress;
  setup.diagnostics = &reasons;
  setup.dry_run = dry_run != 0;
  setup.problem_watcher = [&reasons, &setup](const Problem& problem, std::string_view place) {
    keldor_web_problem(ProblemJson(problem, place).c_str());
    if (!setup.dry_run) reasons.ExpectProblemLine();
  };
  RunSummary summary;
  const RunResult result = ConvertGame(*console, answers, setup, &summary);
  progress.Flush();
  reasons.Flush();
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
  if (!body) return 1;
  std::optional<ReducedPicture> picture = ParseReducedPicture(*body);
  if (!picture || picture->width == 0 || picture->height == 0) return 1;
  const std::vector<uint8_t> rgba = WidenPicture(*picture, WidenedForm::kRgba);
  keldor_web_picture_ready(index, static_cast<int>(picture->width), static_cast<int>(picture->height), rgba.data());
  return 0;
}

// `keldor init GAME_DIR -o OUTPUT --force`, with the folder named as
// `shown_folder` in the report and the file (the user's folder, not where
// the page mounted it). Returns JSON: the exit status, the console report
// (its lines), what init chose (title, file name, engine revision, items,
// warnings) and the reason when it could not.
EMSCRIPTEN_KEEPALIVE const char* keldor_web_init(const char* game_folder, const char* output,
                                                 const char* shown_folder) {
  using namespace keldor;
  SetUpConsoleOnce();
  CollectedText report_text;
  InitRequest request{game_folder, output, true, shown_folder};
  InitReport report;
  report.runvers = -1;
  const int status = RunInitCommand(request, report_text, &report);
  Json json;
  json.Open('{');
  json.Key("status").Number(status);
  json.Key("lines").Open('[');
  for (const std::string& line : report_text.Lines()) json.String(line);
  json.Close(']');
  if (report.runvers >= 0) {
    json.Key("folder").Text(report.game_folder);
    json.Key("title").Text(report.title).Key("titleReason").Text(report.title_reason);
    json.Key("fileName").Text(report.file_name).Key("fileNameReason").Text(report.file_name_reason);
    json.Key("runvers").Number(report.runvers).Key("runversReason").Text(report.runvers_reason);
    json.Key("items").Open('[');
    for (const PlannedItem& item : report.items) {
      json.Open('{').Key("kind").Text(item.kind).Key("file").Text(item.file);
      json.Key("what").Text(item.what).Key("why").Text(item.why).Close('}');
    }
    json.Close(']');
    json.Key("windowsFiles").Open('[');
    for (const std::string& name : report.windows_files) json.Text(name);
    json.Close(']');
    json.Key("warnings").Open('[');
    for (const std::string& line : report.warnings) json.Text(line);
    json.Close(']');
  }
  json.Close('}');
  return Handed(json.text());
}

// The index of a package as JSON: its title and size, and for each entry its
// name, offset, sizes and what it holds ("data", "unreadable", or a picture
// with its width, height and mask), in index order. An error when the file
// is no readable package.
EMSCRIPTEN_KEEPALIVE const char* keldor_web_index(const char* package_path) {
  using namespace keldor;
  Result<PackageFile> opened = PackageFile::Open(package_path);
  Json json;
  json.Open('{');
  if (!opened) {
    json.Key("error").Text(opened.error()).Close('}');
    return Handed(json.text());
  }
  const PackageIndex& index = opened->index();
  json.Key("title").Text(index.header.title());
  json.Key("fileSize").Number(static_cast<double>(index.file_size));
  json.Key("entries").Open('[');
  for (const PackageEntry& entry : index.entries) {
    json.Open('{').Key("name").Text(entry.name_text());
    json.Key("offset").Number(entry.offset).Key("packed").Number(entry.packed_size);
    json.Key("unpacked").Number(entry.unpacked_size);
    // The kind from the data's header alone: decoding every entry whole
    // took a second of a 32,767-entry package's index. A picture that does
    // not decode shows as such when it is drawn.
    UnpackedBody head = opened->UnpackHead(entry, kReducedHeaderSize);
    std::optional<ReducedPicture> picture;
    if (head) picture = ParseReducedPictureHeader(*head, entry.unpacked_size);
    if (picture) {
      json.Key("kind").String("picture").Key("width").Number(picture->width).Key("height").Number(picture->height);
      json.Key("mask").Raw(picture->has_mask ? "true" : "false");
    } else {
      json.Key("kind").String(head ? "data" : "unreadable");
    }
    json.Close('}');
  }
  json.Close(']').Close('}');
  return Handed(json.text());
}

// The browser compiles the program in two steps: quickly when it loads, and
// fully once a piece of it has run for a while. What a conversion runs
// beyond its dry run (the builder, the compressors, the index) thus ran on
// the quick compilation in a session's first conversion, which took half as
// long again as the next. The page has a small package of made-up entries
// built and its index read once, while the user is choosing a game; the
// folder is the page's own, and is left empty.
EMSCRIPTEN_KEEPALIVE void keldor_web_warm_up(const char* folder) {
  using namespace keldor;
  class Unheard final : public RunEvents {
    void Report(Problem) override {}
  } events;
  const std::string path = std::string(folder) + "WARM.PAK";
  {
    PackageBuilder builder(events);
    if (!builder.Open(folder)) return;
    std::vector<uint8_t> data(2048);
    uint32_t state = 1;
    for (int entry = 0; entry < 4000; ++entry) {
      // Runs and repeats among noise, as game files have them; each entry
      // its own, so that none is stored as a copy of another.
      for (size_t i = 0; i < data.size(); ++i) {
        state = state * 1103515245u + 12345u;
        data[i] = (state >> 24) < 96 && i > 0 ? data[i / 2] : static_cast<uint8_t>(state >> 16);
      }
      builder.AddEntry(FormatText("W%05d.OGG", entry), data);
    }
    if (!builder.Finish(path, PackageHeader{})) return;
  }
  (void)keldor_web_index(path.c_str());
  Handed({});
  RemoveFile(path);
}

// Lets go of the package the pictures came from (a new one replaces it).
EMSCRIPTEN_KEEPALIVE void keldor_web_close_package() { keldor::ShownPackage().file.reset(); }
}
