#include "inspect/package_commands.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "base/problem.h"
#include "inspect/extract_names.h"
#include "inspect/png_export.h"
#include "inspect/reduced_picture.h"
#include "package/package_reader.h"
#include "package/package_verifier.h"
#include "platform/chosen_paths.h"
#include "platform/file_beside.h"
#include "platform/file_handles.h"
#include "platform/folders.h"
#include "platform/game_paths.h"
#include "platform/interrupt_cleanup.h"

namespace keldor {

namespace {

// A size for people: "532 bytes", "75.0 KiB", "1.2 MiB".
std::string ReadableSize(uint64_t bytes) {
  if (bytes < 1024) return FormatText("%llu bytes", Ull(bytes));
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB"};
  double value = static_cast<double>(bytes) / 1024.0;
  size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  return FormatText("%.1f %s", value, kUnits[unit]);
}

std::string Ratio(uint64_t packed, uint64_t unpacked) {
  if (unpacked == 0) return "-";
  return FormatText("%.1f%%", 100.0 * static_cast<double>(packed) / static_cast<double>(unpacked));
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The package's absolute path; none (with the message written) when the
// path as typed names no file, a usage error.
std::optional<std::string> ExistingPackagePath(const std::string& package_path, Console& err) {
  std::optional<std::string> path = AbsoluteFilePath(package_path);
  if (!path) err.Write("keldor: package " + Quoted(package_path) + " does not exist or is not a file\n");
  return path;
}

// The package by the path as typed, or (with the message written) why not:
// a path that names no file is a usage error, a file that is no package a
// failure.
Result<PackageFile> OpenForCommand(const std::string& package_path, CommandOutput output) {
  auto path = ExistingPackagePath(package_path, output.err);
  if (!path) return Failure{"no such package file", ErrorKind::kUsage};
  Result<PackageFile> opened = PackageFile::Open(*path);
  if (!opened) {
    output.err.Write("keldor: " + Quoted(package_path) + " is no readable package: " + opened.error() + "\n");
    return opened.why();
  }
  return opened;
}

// The exit status a failure ends a command with.
int ExitStatusOf(const Error& error) { return error.kind == ErrorKind::kUsage ? kExitUsage : kExitFailure; }

std::string EntryKind(const UnpackedBody& body) {
  if (!body) return "unreadable";
  auto picture = ParseReducedPicture(*body);
  if (!picture) return "data";
  return FormatText("picture %ux%u%s", picture->width, picture->height, picture->has_mask ? " with mask" : "");
}

// Columns padded to their widest cell; the last column is not padded.
class Table {
 public:
  enum class Align { kLeft, kRight };
  explicit Table(std::vector<Align> aligns) : aligns_(std::move(aligns)) {}

  void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

  // Cells are measured in bytes: in Shift-JIS a double-byte character is
  // also two columns wide, so names line up before they are converted.
  std::vector<std::string> Render() const {
    std::vector<size_t> widths(aligns_.size(), 0);
    for (const auto& row : rows_) {
      for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    std::vector<std::string> lines;
    for (const auto& row : rows_) {
      std::string line;
      for (size_t c = 0; c < row.size(); ++c) {
        std::string padding(widths[c] - row[c].size(), ' ');
        if (c > 0) line += "  ";
        if (aligns_[c] == Align::kRight) line += padding + row[c];
        if (aligns_[c] == Align::kLeft) line += row[c] + (c + 1 < row.size() ? padding : "");
      }
      lines.push_back(line);
    }
    return lines;
  }

 private:
  std::vector<Align> aligns_;
  std::vector<std::vector<std::string>> rows_;
};

void WriteHeader(const PackageIndex& index, const std::string& package_path, Console& out) {
  std::string size = GroupDigits(index.file_size) + " bytes";
  if (index.file_size >= 1024) size += " (" + ReadableSize(index.file_size) + ")";
  out.Write(Quoted(package_path) + ": " + size + "\n");
  out.Write("  Title: " + NativeName(index.header.title()) + "\n");
  out.Write("  " + VersionLine(index.header) + "\n");
  out.Write(FormatText("  Entries: %zu\n", index.entries.size()));
}

// An index whose bodies do not tile the file is not one the builder wrote,
// and one body may then stand for many entries: refused unless forced.
bool LayoutAccepted(const PackageIndex& index, bool force, const std::string& package_path, CommandOutput output) {
  std::vector<std::string> problems = CheckBodyLayout(index);
  if (problems.empty() || force) return true;
  output.err.Write("keldor: " + Quoted(package_path) + ": the bodies of its index overlap or do not fill the file (" +
                   NativeName(problems.front()) + "); 'keldor verify' lists every problem, --force reads it anyway\n");
  return false;
}

}  // namespace

int ListPackageCommand(const std::string& package_path, CommandOutput output, bool force) {
  auto package = OpenForCommand(package_path, output);
  if (!package) return ExitStatusOf(package.why());
  if (!LayoutAccepted(package->index(), force, package_path, output)) return kExitFailure;
  const PackageIndex& index = package->index();
  WriteHeader(index, package_path, output.out);

  using Align = Table::Align;
  Table table({Align::kRight, Align::kLeft, Align::kRight, Align::kRight, Align::kRight, Align::kRight, Align::kLeft});
  table.AddRow({"#", "Name", "Offset", "Packed", "Unpacked", "Ratio", "Kind"});
  uint64_t packed_total = 0;
  uint64_t unpacked_total = 0;
  size_t unreadable = 0;
  for (size_t i = 0; i < index.entries.size(); ++i) {
    const PackageEntry& entry = index.entries[i];
    UnpackedBody body = package->Unpack(entry);
    if (!body) ++unreadable;
    packed_total += entry.packed_size;
    unpacked_total += entry.unpacked_size;
    table.AddRow({std::to_string(i), DisplayEntryName(entry), GroupDigits(entry.offset), GroupDigits(entry.packed_size),
                  GroupDigits(entry.unpacked_size), Ratio(entry.packed_size, entry.unpacked_size), EntryKind(body)});
  }
  output.out.Write("\n");
  for (const std::string& line : table.Render()) output.out.Write(NativeName(line) + "\n");
  output.out.Write(FormatText("\nTotal: %zu entries, %s packed from %s (%s)\n", index.entries.size(),
                              ReadableSize(packed_total).c_str(), ReadableSize(unpacked_total).c_str(),
                              Ratio(packed_total, unpacked_total).c_str()));
  if (unreadable > 0) {
    output.err.Write(FormatText("keldor: %zu %s cannot be unpacked; 'keldor verify' tells why\n", unreadable,
                                unreadable == 1 ? "entry" : "entries"));
    return kExitFailure;
  }
  return kExitOk;
}

int VerifyPackageCommand(const std::string& package_path, CommandOutput output, bool deep) {
  auto path = ExistingPackagePath(package_path, output.err);
  if (!path) return kExitUsage;
  output.out.Write("Verifying " + Quoted(package_path) + "\n");
  Result<PackageFile> opened = PackageFile::Open(*path);
  if (!opened) {
    output.out.Write("  " + opened.error() + "\n");
    output.out.Write("FAILED: the header or the index cannot be read\n");
    return kExitFailure;
  }
  std::vector<std::string> problems = VerifyPackage(*opened, deep);
  for (const std::string& problem : problems) output.out.Write("  " + NativeName(problem) + "\n");
  const size_t count = opened->index().entries.size();
  if (problems.empty() && deep) {
    output.out.Write(FormatText(
        "OK: %zu entries; header, index order, body layout, unpacked sizes and LZO1X-999 bodies are sound\n", count));
    return kExitOk;
  }
  if (problems.empty()) {
    output.out.Write(
        FormatText("OK: %zu entries; header, index order, body layout and unpacked sizes are sound\n", count));
    return kExitOk;
  }
  output.out.Write(FormatText("FAILED: %zu %s in a package of %zu entries\n", problems.size(),
                              problems.size() == 1 ? "problem" : "problems", count));
  return kExitFailure;
}

namespace {

// What an interruption of an extract says; the line of a conversion speaks
// of a package.
constexpr char kExtractInterruptedLine[] =
    "  Extraction interrupted: the file being written is deleted, the files written before it stay\n";

// Writes one file whole beside its name and only then puts it under the
// name, replacing whatever stood there (a link there is replaced, not
// followed): neither an interruption nor a failure leaves a file cut short
// under the name, and a file replaced stays until its successor is whole.
// The failure carries the system's reason.
Result<Done> WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes, InterruptCleanup& cleanup,
                            const std::function<void(const std::string&)>& before_move) {
  Result<FileBeside> made = CreateFileBeside(path);
  if (!made) return made.why();
  const std::string temporary = made->path;
  if (!cleanup.Track(temporary)) {
    (void)made->file.Close();
    RemoveFile(temporary);
    return Failure{"an interruption could not delete its temporary file (a path too long)"};
  }
  Result<Done> done = made->file.Write(bytes);
  const Result<Done> closed = made->file.Close();
  if (done && !closed) done = closed;
  if (done && before_move) before_move(temporary);
  if (done) done = MoveIntoPlace(temporary, path);
  if (!done) RemoveFile(temporary);
  cleanup.Forget(temporary);
  return done;
}

// What became of one entry's file.
enum class Written { kWritten, kExistsAlready };

// Writes one extracted file; a failure when the extract must stop there. What
// was not written is a problem: a file that exists already (said once, at
// the end, by ExistingFiles), one that does not fit on the disk or cannot
// be written.
class ExtractWriter {
 public:
  ExtractWriter(std::string folder, bool force, std::function<void(const std::string&)> before_move,
                ProblemReporter& problems)
      : folder_(std::move(folder)),
        force_(force),
        before_move_(std::move(before_move)),
        cleanup_(kExtractInterruptedLine),
        problems_(problems) {}

  // Written or left as it is (it exists already); a failure, reported
  // already, when the extract stops.
  [[nodiscard]] Result<Written> Write(const std::string& name, std::span<const uint8_t> bytes) {
    const std::string path = folder_ + name;
    if (!force_ && PathTaken(path)) {
      if (existing_++ == 0) first_existing_ = path;
      return Written::kExistsAlready;
    }
    std::optional<uint64_t> free = FreeDiskSpace(folder_);
    if (free && bytes.size() >= *free) {
      problems_.Report({ProblemKind::kCannotWrite,
                        "stopped before " + Quoted(path) + ": its " + GroupDigits(bytes.size()) +
                            " bytes do not fit on the disk; the files written so far stay",
                        path,
                        {},
                        {}});
      return Failure{"the file does not fit on the disk"};
    }
    if (Result<Done> done = WriteWholeFile(path, bytes, cleanup_, before_move_); !done) {
      problems_.Report(
          {ProblemKind::kCannotWrite,
           "cannot write " + Quoted(path) + " (" + done.error() + "); stopped, the files written so far stay",
           path,
           {},
           {}});
      return done.why();
    }
    return Written::kWritten;
  }

  // The files that stood in the folder already: one line for all of them.
  void SayExisting(const std::string& typed_folder) {
    if (existing_ == 1) {
      problems_.Report({ProblemKind::kFileExists,
                        Quoted(first_existing_) + " exists already; --force replaces it",
                        first_existing_,
                        {},
                        {}});
    } else if (existing_ > 1) {
      problems_.Report({ProblemKind::kFileExists,
                        GroupDigits(existing_) + " files exist already in " + Quoted(typed_folder) +
                            " and were left as they are (the first: " + Quoted(first_existing_) +
                            "); --force replaces them",
                        first_existing_,
                        {},
                        {}});
    }
  }

 private:
  std::string folder_;
  bool force_;
  std::function<void(const std::string&)> before_move_;
  InterruptCleanup cleanup_;
  ProblemReporter& problems_;
  size_t existing_ = 0;
  std::string first_existing_;
};

// The folder to extract into as an absolute path, made when missing; none
// when it cannot be had, with the reason said.
std::optional<std::string> ExtractFolder(const std::string& folder, Console& err) {
  if (auto absolute = AbsoluteFolderPath(folder)) return absolute;
  if (Result<Done> made = CreateFolders(folder); !made) {
    err.Write("keldor: folder " + Quoted(folder) + " cannot be created (" + made.error() + ")\n");
    return std::nullopt;
  }
  auto absolute = AbsoluteFolderPath(folder);
  if (!absolute) err.Write("keldor: folder " + Quoted(folder) + " cannot be created (it cannot be found again)\n");
  return absolute;
}

enum class PngOutcome { kWritten, kNotWritten, kStop };

// The picture of an entry written as FILE.png beside the entry's file. A
// picture without pixels has no PNG; kStop when the extract stops.
PngOutcome ExtractPng(const ReducedPicture& picture, const std::string& file_name, const std::string& package_path,
                      const std::string& entry_label, ExtractWriter& writer, ProblemReporter& problems, Console& out) {
  if (picture.width == 0 || picture.height == 0) {
    out.Write("  No PNG for " + Quoted(file_name) + ": the picture has no pixels\n");
    return PngOutcome::kNotWritten;
  }
  Result<std::vector<uint8_t>> png = EncodePng(picture);
  if (!png) {
    problems.Report(
        {ProblemKind::kNoPng, "no PNG for " + Quoted(file_name) + ": " + png.error(), package_path, entry_label, {}});
    return PngOutcome::kNotWritten;
  }
  const std::string png_name = file_name + ".png";
  const Result<Written> done = writer.Write(png_name, *png);
  if (!done) return PngOutcome::kStop;
  if (*done == Written::kExistsAlready) return PngOutcome::kNotWritten;
  out.Write(FormatText("  Write '%s' (%ux%u%s)\n", png_name.c_str(), picture.width, picture.height,
                       picture.has_mask ? ", mask as alpha" : ""));
  return PngOutcome::kWritten;
}

}  // namespace

int ExtractPackageCommand(const ExtractRequest& request, CommandOutput output) {
  if (request.png && !PngExportAvailable()) {
    output.err.Write("keldor: this build has no PNG support (built with KELDOR_PNG=OFF); extract without --png\n");
    return kExitUsage;
  }
  auto package = OpenForCommand(request.package_path, output);
  if (!package) return ExitStatusOf(package.why());
  if (!LayoutAccepted(package->index(), request.force, request.package_path, output)) return kExitFailure;
  const std::optional<std::string> absolute_folder = ExtractFolder(request.folder, output.err);
  // The arguments are fine; the disk refused: a failed run, not a usage error.
  if (!absolute_folder) return kExitFailure;
  const PackageIndex& index = package->index();
  // Every entry that does not reach the folder as it is in the package is a
  // problem, and any problem ends the command with a failure.
  ProblemReporter::Lines lines;
  lines.errors = [&output](std::string_view line) { output.err.Write(line); };
  ProblemReporter problems(std::move(lines));
  ExtractWriter writer(*absolute_folder, request.force, request.before_move, problems);

  // Each body unpacks to exactly its unpacked size, so this bound holds
  // unless something is badly wrong; it caps the data written either way.
  uint64_t data_budget = 0;
  for (const PackageEntry& entry : index.entries) data_budget += entry.unpacked_size;
  uint64_t data_written = 0;
  UniqueNames names([](std::string_view cp932) { return NativeName(cp932); });
  size_t written = 0;
  size_t pngs = 0;
  for (size_t i = 0; i < index.entries.size(); ++i) {
    const PackageEntry& entry = index.entries[i];
    const std::string shown = NativeName(DisplayEntryName(entry));
    UnpackedBody body = package->Unpack(entry);
    if (!body) {
      problems.Report({ProblemKind::kEntryUnreadable,
                       FormatText("entry %zu '%s' is left out: ", i, shown.c_str()) + NativeName(body.error()),
                       request.package_path,
                       shown,
                       {}});
      continue;
    }
    std::optional<ReducedPicture> picture;
    if (request.png) picture = ParseReducedPicture(*body);
    const std::string file_name = NativeName(names.Claim(SafeFileName(entry.name_text()), picture ? ".png" : ""));

    if (data_written + body->size() > data_budget) {
      problems.Report({ProblemKind::kExtractStopped,
                       "stopped: the entries would come to more than the " + GroupDigits(data_budget) +
                           " bytes of the index's unpacked sizes; the files written so far stay",
                       request.package_path,
                       shown,
                       {}});
      break;
    }
    const Result<Written> done = writer.Write(file_name, *body);
    if (!done) break;
    if (*done == Written::kExistsAlready) continue;
    data_written += body->size();
    ++written;
    output.out.Write("  Write " + Quoted(file_name) + (file_name == shown ? "" : " (entry " + Quoted(shown) + ")") +
                     "\n");
    if (!picture) continue;
    const PngOutcome png = ExtractPng(*picture, file_name, request.package_path, shown, writer, problems, output.out);
    if (png == PngOutcome::kStop) break;
    if (png == PngOutcome::kWritten) ++pngs;
  }
  writer.SayExisting(request.folder);
  output.out.Write(FormatText("Extracted %zu of %zu entries", written, index.entries.size()) +
                   (request.png ? FormatText(" and %zu pictures as PNG", pngs) : std::string()) + " into " +
                   Quoted(request.folder) + "\n");
  return problems.count() == 0 ? kExitOk : kExitFailure;
}

}  // namespace keldor
