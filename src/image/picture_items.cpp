#include "image/picture_items.h"

#include <optional>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "gamedata/file_scan.h"
#include "gamedata/pacl_archive.h"
#include "image/half_size.h"

namespace keldor {

namespace {

void ReportStreamEnd(ReaderContext& context, const std::string& name, const char* stream, const PdtStreamEnd& end) {
  if (end.missing == 0) return;
  std::string what = FormatText("'%s': ", name.c_str());
  // Pixels left unwritten are black; mask bytes, transparent.
  const std::string left = std::string_view(stream) == "mask" ? "transparent" : "black";
  if (end.before_start != 0) {
    what += FormatText("a reference in the %s stream points ", stream) + CountOf(end.before_start, "pixel", "pixels") +
            " before the start of the picture; the " + GroupDigits(end.missing) + " pixels from there on are " + left;
  } else {
    what += FormatText("the %s stream ends ", stream) + GroupDigits(end.missing) + " pixels early; they are " + left;
  }
  ReportProblem(context, ProblemKind::kZerosFilled, what, name, name);
}

// Converts the picture and stores it under its name. The picture's bytes are
// given up before the package compresses the result, so only one of the two
// large buffers is alive at a time besides the result.
void ConvertAndStore(ReaderContext& context, const std::string& upper_name, std::vector<uint8_t> pdt_file,
                     const PictureModeNames& names) {
  if (names.seen != nullptr) names.seen->insert(upper_name);
  Result<ReducedImage> reduced = ConvertPdt(pdt_file, SelectImageMode(upper_name, names), context.events);
  const size_t file_size = pdt_file.size();
  const std::optional<size_t> header_cut = PdtHeaderCut(pdt_file);
  pdt_file = {};
  if (!reduced) {
    if (reduced.kind() == ErrorKind::kOutOfMemory) {
      ReportOutOfMemory(context, upper_name, upper_name, file_size);
    } else if (header_cut) {
      // The console's line stays as it always was; the detail says more where there is room.
      Problem problem{ProblemKind::kEntrySkipped, FormatText("Skip '%s': not a PDT picture", upper_name.c_str()),
                      upper_name, upper_name,
                      FormatText("the file ends inside its %zu-byte header, after %zu bytes", *header_cut, file_size)};
      context.events.Report(std::move(problem));
    } else if (reduced.kind() == ErrorKind::kSizeBeyondItsBytes) {
      ReportProblem(context, ProblemKind::kEntrySkipped,
                    FormatText("Skip '%s': its PDT header claims more pixels than its %zu bytes can hold",
                               upper_name.c_str(), file_size),
                    upper_name, upper_name);
    } else {
      // Stored as it is, the handheld would take these bytes for a picture.
      ReportProblem(context, ProblemKind::kEntrySkipped, FormatText("Skip '%s': not a PDT picture", upper_name.c_str()),
                    upper_name, upper_name);
    }
    return;
  }
  // Stored as decoded, as it always was; the user learns what is black.
  ReportStreamEnd(context, upper_name, "picture", reduced->pixel_end);
  ReportStreamEnd(context, upper_name, "mask", reduced->mask_end);
  context.package.AddEntry(upper_name, reduced->bytes);
}

}  // namespace

void ReadPdtFolder(ReaderContext& context, std::string_view folder_path, const PictureModeNames& names) {
  const std::string folder(folder_path);
  FileScan scan(folder + std::string(kPdtPattern), DiskOf(context));
  while (std::optional<std::string> name = scan.Next()) {
    std::optional<std::vector<uint8_t>> contents = ReadWholeFile(context, folder + *name);
    if (!contents) continue;
    UpperAscii(*name);
    ConvertAndStore(context, *name, std::move(*contents), names);
  }
  WarnLeftOut(context, scan);
  scan.ReportIfFailed(context);
}

void ReadPdtArchive(ReaderContext& context, std::string_view path, const PictureModeNames& names) {
  WalkPaclArchive(
      context, path,
      [&context, &names](std::string_view upper_name, std::vector<uint8_t> data) {
        ConvertAndStore(context, std::string(upper_name), std::move(data), names);
      },
      SharedMembers::kSkipShared);
}

}  // namespace keldor
