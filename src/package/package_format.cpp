/*
 * Turns the package header and index records into fixed-size byte arrays and back, and supplies
 * the name, version text and sort rules that go with them. Serialize places each field at a named
 * offset while Parse reads the fields one after another, so a changed layout must be changed in
 * both. PackageBuilder passes names through StoredEntryName, sorts with EntryNameLess and then
 * serializes the header and each record.
 */
#include "package/package_format.h"

#include <algorithm>
#include <cstring>

#include "base/ascii_case.h"
#include "base/byte_reader.h"
#include "base/text_format.h"

namespace keldor {

// The cut at the first NUL comes before the length cap, and a name without one is kept up to the
// cap. Names that differ only in ASCII case or beyond the cap become equal here. PackageBuilder
// copies the result into the entry's name field by its size, so the cap must not exceed that
// field.
std::string StoredEntryName(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  std::string stored(name.substr(0, std::min(name.size(), kEntryNameLength)));
  UpperAscii(stored);
  return stored;
}

namespace {

template <size_t N>
std::string TextOf(const std::array<uint8_t, N>& field) {
  // A field filled to its last byte has no terminator; the search then ends at N and the whole
  // field is the text.
  auto end = std::find(field.begin(), field.end(), uint8_t{0});
  return std::string(field.begin(), end);
}

}  // namespace

PackageHeader PackageHeader::WithMagic() {
  PackageHeader header;
  std::memcpy(header.magic.data(), kPackageMagic.data(), header.magic.size());
  return header;
}

std::string PackageHeader::title() const { return TextOf(TITLESTR); }

std::array<uint8_t, kPackageHeaderSize> PackageHeader::Serialize() const {
  std::array<uint8_t, kPackageHeaderSize> out{};
  std::copy(magic.begin(), magic.end(), out.begin());
  StoreU16(out, kHeaderRunversOffset, static_cast<uint16_t>(RUNVERS));
  StoreU16(out, kHeaderCmpVerOffset, static_cast<uint16_t>(CmpVer));
  StoreU16(out, kHeaderEntryCountOffset, static_cast<uint16_t>(entry_count));
  StoreU16(out, kHeaderGrpbitsOffset, static_cast<uint16_t>(GRPBITS));
  StoreU16(out, kHeaderMskbitsOffset, static_cast<uint16_t>(MSKBITS));
  std::copy(reserved.begin(), reserved.end(), out.begin() + kHeaderReservedOffset);
  std::copy(TITLESTR.begin(), TITLESTR.end(), out.begin() + kHeaderTitleOffset);
  return out;
}

std::optional<PackageHeader> PackageHeader::Parse(std::span<const uint8_t> bytes) {
  // This check covers every read below, which is why their results are dereferenced untested.
  // Extra bytes are ignored, and the magic is copied without being compared.
  if (bytes.size() < kPackageHeaderSize) return std::nullopt;
  ByteReader reader(bytes);
  PackageHeader header;
  auto take = [&](auto& field) {
    auto raw = reader.Bytes(field.size());
    std::copy(raw->begin(), raw->end(), field.begin());
  };
  take(header.magic);
  header.RUNVERS = static_cast<int16_t>(*reader.U16());
  header.CmpVer = static_cast<int16_t>(*reader.U16());
  header.entry_count = static_cast<int16_t>(*reader.U16());
  header.GRPBITS = static_cast<int16_t>(*reader.U16());
  header.MSKBITS = static_cast<int16_t>(*reader.U16());
  take(header.reserved);
  take(header.TITLESTR);
  return header;
}

std::string PackageEntry::name_text() const { return TextOf(name); }

std::array<uint8_t, kPackageEntrySize> PackageEntry::Serialize() const {
  std::array<uint8_t, kPackageEntrySize> out{};
  std::copy(name.begin(), name.end(), out.begin());
  StoreU32(out, kEntryOffsetOffset, offset);
  StoreU32(out, kEntryPackedSizeOffset, packed_size);
  StoreU32(out, kEntryUnpackedSizeOffset, unpacked_size);
  StoreU32(out, kEntryTagOffset, tag);
  return out;
}

std::optional<PackageEntry> PackageEntry::Parse(std::span<const uint8_t> bytes) {
  if (bytes.size() < kPackageEntrySize) return std::nullopt;
  ByteReader reader(bytes);
  PackageEntry entry;
  auto name = reader.Bytes(kEntryNameField);
  std::copy(name->begin(), name->end(), entry.name.begin());
  entry.offset = *reader.U32();
  entry.packed_size = *reader.U32();
  entry.unpacked_size = *reader.U32();
  entry.tag = *reader.U32();
  return entry;
}

std::string RunversRange(const char* between) { return FormatText("%d%s%d", kLowestRunvers, between, kHighestRunvers); }

// The letter of a remainder: '@' for 0, 'A' for 1, ... 'N' for 14.
constexpr char kRemainderLetterBase = '@';

std::string RunVerText(int16_t runvers) {
  // A value outside the valid range appears as a plain number in parentheses. A valid 1006 splits
  // into 10 and 6, giving "3210F".
  if (!IsValidRunvers(runvers)) return FormatText("(%d)", runvers);
  return FormatText("32%02d%c", runvers / 100, static_cast<char>(runvers % 100 + kRemainderLetterBase));
}

// The inverse of RunVerText: "3210f" gives 1000 + 0 + 6 = 1006. Letters up to 'Z' pass, so the
// result may lie outside the valid range.
std::optional<int> RunversOfRunVerText(std::string_view text) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.size() != 5 || !text.starts_with("32") || !is_digit(text[2]) || !is_digit(text[3])) return std::nullopt;
  const char letter = UpperAsciiChar(text[4]);
  if (letter < kRemainderLetterBase || letter > 'Z') return std::nullopt;
  return (text[2] - '0') * 1000 + (text[3] - '0') * 100 + (letter - kRemainderLetterBase);
}

std::string VersionLine(const PackageHeader& header) {
  return FormatText("RunVer:%s  CmpVer:%2d  GrpBit:%2d  MskBit:%2d", RunVerText(header.RUNVERS).c_str(), header.CmpVer,
                    header.GRPBITS, header.MSKBITS);
}

bool EntryNameLess(const PackageEntry& left, const PackageEntry& right) {
  for (size_t i = 0; i < kEntryNameField; ++i) {
    if (left.name[i] != right.name[i]) return left.name[i] < right.name[i];
    // Both names end here, so they are equal whatever bytes follow. Returning false both ways lets
    // the stable sort keep their order of adding.
    if (left.name[i] == 0) return false;
  }
  return false;
}

}  // namespace keldor
