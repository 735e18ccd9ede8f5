#include "support/fuzz_entries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "base/byte_reader.h"
#include "base/cp932.h"
#include "base/shift_jis.h"
#include "gamedata/cgm_data.h"
#include "gamedata/pack_decode.h"
#include "gamedata/pacl_archive.h"
#include "gamedata/pacl_index.h"
#include "gamedata/reader_context.h"
#include "image/half_size.h"
#include "image/pdt_decoder.h"
#include "image/picture_items.h"
#include "inspect/extract_names.h"
#include "package/package_builder.h"
#include "package/package_reader.h"
#include "package/package_verifier.h"
#include "settings/settings.h"
#include "support/console_events.h"
#include "support/fake_platform.h"
#include "support/pack_reference.h"
#include "support/pacl_writer.h"
#include "support/pdt_writer.h"
#include "support/temp_folder.h"

namespace keldor::testing {

namespace {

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
  ConsoleEvents events{console};
  PackageBuilder package{events, 0};
  ReaderContext context{package, events};
};

// A property that failed: the fuzzer keeps the input as a crash, and the
// corpus replay fails on it.
void Check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property failed: %s\n", property);
  std::abort();
}

// Bytes taken from the front of the input, zero once it is used up.
class InputBytes {
 public:
  explicit InputBytes(std::span<const uint8_t> input) : input_(input) {}
  uint8_t Next() { return next_ < input_.size() ? input_[next_++] : 0; }
  std::span<const uint8_t> Take(size_t count) {
    count = std::min(count, input_.size() - next_);
    std::span<const uint8_t> taken = input_.subspan(next_, count);
    next_ += count;
    return taken;
  }
  std::span<const uint8_t> Rest() const { return input_.subspan(next_); }

 private:
  std::span<const uint8_t> input_;
  size_t next_ = 0;
};

// Written here once more on purpose, apart from the code under test: a byte
// in 0x81-0x9F or 0xE0-0xFC followed by one in 0x40-0x7E or 0x80-0xFC is one
// double-byte character; any other byte stands alone.
bool HasByteOutsideCharacters(std::string_view text, std::string_view bytes) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const bool is_lead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    if (is_lead && i + 1 < text.size()) {
      const auto trail = static_cast<unsigned char>(text[i + 1]);
      if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC)) {
        ++i;
        continue;
      }
    }
    if (lead < 0x20 || lead == 0x7F || bytes.find(text[i]) != std::string_view::npos) return true;
  }
  return false;
}

// A name that, joined to a folder, names something directly inside it.
bool IsOneNameInsideItsFolder(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && !HasByteOutsideCharacters(name, "/\\:");
}

// A relative path that stays inside the folder it is joined to: walking its
// components never climbs above the start.
bool StaysInsideItsFolder(std::string_view path) {
  if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return false;
  if (path.size() >= 2 && path[1] == ':') return false;
  int depth = 0;
  for (std::string_view component : SplitPathComponents(path)) {
    if (component == "..") {
      if (--depth < 0) return false;
    } else if (component != ".") {
      ++depth;
    }
  }
  return true;
}

}  // namespace

void FuzzPackDecode(std::span<const uint8_t> input) {
  input = Capped(input);
  std::optional<std::vector<uint8_t>> decoded = PackDecode(input);
  if (decoded) Check(*decoded == ReferencePackDecode(input), "PackDecode agrees with the byte-by-byte reading");
  // The measure taken before an output is allocated is what decoding writes.
  std::optional<PackHeader> header = ReadPackHeader(input);
  if (header && decoded) {
    const PackDecodeEnd end = PackDecodeInto(input, *header, *decoded);
    Check(PackStreamYield(input, *header) == end.written, "PackStreamYield is what the decoder writes");
  }
}

void FuzzPdt(std::span<const uint8_t> input) {
  input = Capped(input);
  (void)DecodePdt(input);
  IgnoredEvents events;
  for (ImageMode mode : {ImageMode::Normal, ImageMode::Grdat, ImageMode::ColKey}) (void)ConvertPdt(input, mode, events);
}

void FuzzPackage(std::span<const uint8_t> input) {
  input = Capped(input);
  (void)ParsePackageIndex(input, input.size());
  Result<PackageFile> opened = PackageFile::Open(WriteInputFile(input));
  if (!opened || !VerifyPackage(*opened).empty()) return;
  for (const PackageEntry& entry : opened->index().entries) {
    UnpackedBody body = opened->Unpack(entry);
    Check(body && body->size() == entry.unpacked_size,
          "a package that verifies clean gives every entry at its unpacked size");
  }
}

void FuzzPackageMemory(std::span<const uint8_t> input) {
  input = Capped(input);
  if (input.empty()) return;
  constexpr size_t kBody = size_t{1} << 20;
  const uint32_t claim = static_cast<uint32_t>(kBody * 256 + 4096);
  PackageHeader header = PackageHeader::WithMagic();
  header.entry_count = 1;
  PackageEntry entry;
  entry.tag = kEntryTag;
  entry.name[0] = 'A';
  entry.offset = static_cast<uint32_t>(kPackageHeaderSize + kPackageEntrySize);
  entry.packed_size = static_cast<uint32_t>(kBody);
  entry.unpacked_size = claim;
  std::vector<uint8_t> bytes;
  for (uint8_t byte : header.Serialize()) bytes.push_back(byte);
  for (uint8_t byte : entry.Serialize()) bytes.push_back(byte);
  for (size_t i = 0; i < kBody; ++i) bytes.push_back(input[i % input.size()]);
  Result<PackageFile> opened = PackageFile::Open(WriteInputFile(bytes));
  Check(static_cast<bool>(opened), "a package of one entry behind its index opens");
  (void)VerifyPackage(*opened);
  UnpackedBody head = opened->UnpackHead(opened->index().entries[0], 64);
  UnpackedBody body = opened->Unpack(opened->index().entries[0]);
  Check(!body || body->size() == claim, "a body that unpacks gives its unpacked size");
  Check(!body || (head && std::equal(head->begin(), head->end(), body->begin())), "the head is the body's start");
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

void FuzzPdtArchive(std::span<const uint8_t> input) {
  const std::string& path = WriteInputFile(Capped(input));
  ReaderSetup setup;
  PictureModeNames names;
  names.GRDAT = "G";
  names.COLKEY[0] = "C";
  ReadPdtArchive(setup.context, path, names);
}

void FuzzPaclRoundTrip(std::span<const uint8_t> input) {
  InputBytes bytes(Capped(input));
  std::vector<PaclMember> members(bytes.Next() % 9);
  for (PaclMember& member : members) {
    for (uint8_t byte : bytes.Take(bytes.Next() % 17)) member.name += static_cast<char>(byte == 0 ? 'x' : byte);
    const size_t size = bytes.Next() | size_t{bytes.Next()} << 8;
    std::span<const uint8_t> data = bytes.Take(size);
    member.data.assign(data.begin(), data.end());
    // PACK data would come back decoded; that reading has its own target.
    if (member.data.size() >= kPackMagic.size() &&
        std::equal(kPackMagic.begin(), kPackMagic.end(), member.data.begin())) {
      member.data[0] ^= 1;
    }
  }
  const std::string& path = WriteInputFile(WritePaclArchive(members));
  ReaderSetup setup;
  std::vector<PaclMember> read;
  WalkPaclArchive(setup.context, path, [&read](std::string_view name, std::vector<uint8_t> data) {
    read.push_back(PaclMember{std::string(name), std::move(data)});
  });
  Check(read.size() == members.size(), "the walk gives every member written");
  for (size_t i = 0; i < read.size() && i < members.size(); ++i) {
    Check(read[i].name == UpperAsciiCopy(members[i].name), "a member keeps its name, upper-cased");
    Check(read[i].data == members[i].data, "a member keeps its data");
  }
  Check(setup.console.text().empty(), "a well-formed archive gives no warning");
}

void FuzzPdtRoundTrip(std::span<const uint8_t> input) {
  InputBytes bytes(Capped(input));
  const uint8_t form = bytes.Next();
  const uint32_t width = 1u + bytes.Next();
  const uint32_t height = 1u + bytes.Next() % 64;
  std::span<const uint8_t> rest = bytes.Rest();
  auto at = [&rest](size_t i) -> uint8_t { return rest.empty() ? 0 : rest[i % rest.size()]; };
  const size_t pixels = size_t{width} * height;
  PdtPicture picture{width, height, std::vector<uint8_t>(3 * pixels), {}};
  const bool palette = form & 1;
  for (size_t p = 0; p < pixels; ++p) {
    for (size_t b = 0; b < 3; ++b) {
      // A palette picture takes its colours from one byte each: 256 at most.
      picture.pixels[3 * p + b] = palette ? static_cast<uint8_t>(at(p) * (2 * b + 1)) : at(3 * p + b);
    }
  }
  if (form & 2) {
    picture.mask.resize(pixels);
    for (size_t p = 0; p < pixels; ++p) picture.mask[p] = at(5 * p + 1);
  }
  const std::vector<uint8_t> file = palette ? EncodePdtPalette(picture) : EncodePdt24(picture);
  Result<PdtImage> image = DecodePdt(file);
  Check(static_cast<bool>(image), "a written picture decodes");
  if (!image) return;
  Check(image->width == width && image->height == height, "the size comes back");
  Check(image->pixels == picture.pixels, "the pixels come back");
  Check(image->mask == picture.mask, "the mask comes back");
}

void FuzzSettings(std::span<const uint8_t> input) {
  const std::string& path = WriteInputFile(Capped(input));
  StringConsole console;
  Result<SettingsRead> read = ReadSettings(path, console);
  if (!read) return;
  const ConversionSettings& settings = read->settings;
  const PackageHeader& header = read->header;
  Check(IsOneNameInsideItsFolder(header.title()), "TITLESTR names one folder inside the output base");
  Check(IsOneNameInsideItsFolder(settings.FILENAME), "FILENAME names one file inside the title's folder");
  Check(!EqualsIgnoringAsciiCase(settings.FILENAME, kTempStoreName), "FILENAME is not the temporary file");
  for (const ConversionItem& item : settings.items) {
    Check(StaysInsideItsFolder(item.file), "FILE stays inside the game folder");
  }
}

void FuzzExtractName(std::span<const uint8_t> input) {
  const std::string_view name(reinterpret_cast<const char*>(input.data()), std::min<size_t>(input.size(), 64));
  const std::string safe = SafeFileName(name);
  Check(IsOneNameInsideItsFolder(safe), "an extracted name names one file inside its folder");
  Check(safe.back() != '.' && safe.back() != ' ', "an extracted name keeps no trailing dot or blank");
}

namespace {

// The separators of a Shift-JIS text: single-byte characters "\\" and "/".
size_t OwnSeparators(std::string_view cp932) {
  size_t count = 0;
  for (size_t i = 0; i < cp932.size(); i += CharacterLength(cp932, i)) {
    if (CharacterLength(cp932, i) == 1 && (cp932[i] == '\\' || cp932[i] == '/')) ++count;
  }
  return count;
}

size_t Separators(std::u16string_view wide) {
  return static_cast<size_t>(std::count(wide.begin(), wide.end(), u'\\') + std::count(wide.begin(), wide.end(), u'/'));
}

}  // namespace

void FuzzCp932(std::span<const uint8_t> input) {
  const std::string bytes(reinterpret_cast<const char*>(input.data()), std::min<size_t>(input.size(), 4096));
  const size_t separators = OwnSeparators(bytes);
  Check(Separators(Cp932ToUtf16(bytes)) == separators, "Cp932ToUtf16 makes no separator of its own");
  Check(Separators(Cp932CarriedToUtf16(bytes)) == separators, "Cp932CarriedToUtf16 makes no separator of its own");
  const std::string well_formed = Cp932ToWellFormedUtf8(bytes);
  Check(IsUtf8(well_formed), "Cp932ToWellFormedUtf8 gives UTF-8");
  Check(Separators(Utf8ToUtf16(well_formed)) == separators, "Cp932ToWellFormedUtf8 makes no separator of its own");

  // The same characters again, whichever of several codes stood for one.
  const std::string utf8 = Cp932ToUtf8(bytes);
  if (std::optional<std::string> back = Utf8ToCp932(utf8)) {
    Check(Cp932ToUtf8(*back) == utf8, "Shift-JIS to UTF-8 and back keeps the characters");
  }
  // The input as UTF-8: the shown form equals the plain one where it exists.
  if (std::optional<std::string> plain = Utf8ToCp932(bytes)) {
    Check(Utf8ToCp932Shown(bytes) == *plain, "the shown form of convertible UTF-8 is the plain one");
  }
  // The input as UTF-16 units: a name held in Shift-JIS for Windows names
  // the same file on its way back (a character with a code takes that
  // code's character, as Windows' own conversion does; the rest is carried).
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  const std::string held = Utf16ToCp932Carried(units);
  const std::u16string back = Cp932CarriedToUtf16(held);
  Check(Utf16ToCp932Carried(back) == held, "a name held for Windows comes back as the same name");
  Check(Separators(back) == Separators(Utf8ToUtf16(Utf16ToUtf8(units))),
        "a name held for Windows keeps its separators");
}

void FuzzPaclIndex(std::span<const uint8_t> input) {
  const std::string& path = WriteInputFile(Capped(input));
  constexpr size_t kHead = 64;
  const std::vector<PaclMemberHead> heads = ReadPaclMemberHeads(path, kHead);
  ReaderSetup setup;
  size_t next_head = 0;
  WalkPaclArchive(setup.context, path, [&](std::string_view name, std::vector<uint8_t> data) {
    const std::span<const uint8_t> start(data.data(), std::min(data.size(), kHead));
    while (next_head < heads.size() &&
           !(heads[next_head].name == name &&
             std::equal(heads[next_head].head.begin(), heads[next_head].head.end(), start.begin(), start.end()))) {
      ++next_head;
    }
    Check(next_head < heads.size(), "every member the walk hands on stands among the heads, in order");
    ++next_head;
  });
}

}  // namespace keldor::testing
