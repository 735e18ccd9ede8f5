#include "image/picture_items.h"

#include <optional>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "base/messages.h"
#include "gamedata/file_scan.h"
#include "gamedata/pacl_archive.h"
#include "image/half_size.h"
#include "platform/files.h"

namespace keldor {

namespace {

constexpr std::string_view kPdtPattern = "*.PDT";

// Converts the picture and stores it under its name. The picture's bytes are
// given up before the package compresses the result, so only one of the two
// large buffers is alive at a time besides the result.
void ConvertAndStore(ReaderContext& context, const std::string& upper_name, std::vector<uint8_t> pdt_file,
                     const PictureModeNames& names) {
  PictureResult<ReducedImage> reduced = ConvertPdt(pdt_file, SelectImageMode(upper_name, names), context.console);
  const size_t file_size = pdt_file.size();
  pdt_file = {};
  if (!reduced) {
    if (reduced.error() == PictureError::kOutOfMemory) {
      context.console.Write(messages::kCouldNotAllocate);
    } else if (reduced.error() == PictureError::kSizeBeyondItsBytes) {
      Warn(context, FormatText("Skip '%s': its PDT header claims more pixels than its %zu bytes can hold",
                               upper_name.c_str(), file_size));
    } else {
      // Stored as it is, the handheld would take these bytes for a picture.
      Warn(context, FormatText("Skip '%s': not a PDT picture", upper_name.c_str()));
    }
    return;
  }
  context.package.AddEntry(upper_name, reduced->bytes);
}

}  // namespace

void ReadPdtFolder(ReaderContext& context, std::string_view folder_path, const PictureModeNames& names) {
  const std::string folder(folder_path);
  FileScan scan(folder + std::string(kPdtPattern));
  while (std::optional<std::string> name = scan.Next()) {
    std::optional<std::vector<uint8_t>> contents = ReadWholeFile(context, folder + *name);
    if (!contents) continue;
    UpperAscii(*name);
    ConvertAndStore(context, *name, std::move(*contents), names);
  }
  WarnLeftOut(context, scan);
  scan.WarnIfFailed(context.console);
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
