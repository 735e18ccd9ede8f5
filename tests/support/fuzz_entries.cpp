#include "support/fuzz_entries.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/cgm_data.h"
#include "gamedata/pack_decode.h"
#include "gamedata/pacl_archive.h"
#include "gamedata/reader_context.h"
#include "image/half_size.h"
#include "image/pdt_decoder.h"
#include "package/package_builder.h"
#include "package/package_reader.h"
#include "package/package_verifier.h"
#include "platform/byte_reader.h"
#include "support/fake_platform.h"
#include "support/temp_folder.h"

namespace keldor::testing {

namespace {

// Pictures are refused by the decoder only beyond 256 MiB of pixels; a few
// bytes claiming that much would make every run take seconds and find
// nothing a smaller picture does not, so the fuzz runs stop well below.
constexpr uint64_t kMaxFuzzPixels = uint64_t{1} << 16;

std::span<const uint8_t> Capped(std::span<const uint8_t> input) {
  return input.first(std::min(input.size(), kMaxFuzzInputSize));
}

// The readers that open a file by path read the input from this one file,
// in a folder made once per process and removed at its end.
const std::string& WriteInputFile(std::span<const uint8_t> input) {
  static const TempFolder folder;
  static const std::string path = folder.path() + "input.bin";
  WriteFileForTests(path, input);
  return path;
}

// A builder that was never opened prints its "Add" lines but stores nothing,
// so a reader's entry costs no compression and no disk.
struct ReaderSetup {
  StringConsole console;
  PackageBuilder package{console, 0};
  ReaderContext context{console, package};
};

}  // namespace

void FuzzPackDecode(std::span<const uint8_t> input) { (void)PackDecode(Capped(input)); }

void FuzzPdt(std::span<const uint8_t> input) {
  input = Capped(input);
  const ByteReader reader(input);
  const std::optional<uint32_t> width = reader.U32At(kPdtWidthOffset);
  const std::optional<uint32_t> height = reader.U32At(kPdtHeightOffset);
  if (width && height && uint64_t{*width} * *height > kMaxFuzzPixels) return;
  (void)DecodePdt(input);
  StringConsole console;
  for (ImageMode mode : {ImageMode::Normal, ImageMode::Grdat, ImageMode::ColKey}) (void)ConvertPdt(input, mode, console);
}

void FuzzPackage(std::span<const uint8_t> input) {
  input = Capped(input);
  (void)ParsePackageIndex(input, input.size());
  PackageFile::OpenResult opened = PackageFile::Open(WriteInputFile(input));
  if (opened.package) (void)VerifyPackage(*opened.package);
}

void FuzzPacl(std::span<const uint8_t> input) {
  const std::string& path = WriteInputFile(Capped(input));
  ReaderSetup setup;
  WalkPaclArchive(setup.context, path, [](std::string_view, std::vector<uint8_t>) {});
}

void FuzzCgm(std::span<const uint8_t> input) {
  std::string path = WriteInputFile(Capped(input));
  ReaderSetup setup;
  ReadCgmData(setup.context, path);
}

}  // namespace keldor::testing
