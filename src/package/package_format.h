// The package file, as the handheld reads it. Little-endian, no gaps:
//
//   0                 PackageHeader (64 bytes)
//   64                index: entry_count x PackageEntry (32 bytes), sorted by name
//   64 + 32 x count   bodies (LZO1X streams), back to back in adding order
//
// PackageHeader                          PackageEntry
//   0  magic "KELDOR\0\0"                 0  name, <= 15 bytes, upper-cased, NUL-padded
//   8  i16 RUNVERS                       16  u32 offset (from the start of the file)
//  10  i16 CmpVer (always 2)             20  u32 packed_size
//  12  i16 entry_count                   24  u32 unpacked_size
//  14  i16 GRPBITS                       28  u32 tag (always 2)
//  16  i16 MSKBITS
//  18  14 reserved bytes (zero)
//  32  TITLESTR, <= 31 bytes, NUL-padded
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keldor {

inline constexpr size_t kPackageHeaderSize = 64;
inline constexpr size_t kPackageEntrySize = 32;
inline constexpr size_t kEntryNameField = 16;
inline constexpr size_t kEntryNameLength = 15;
inline constexpr size_t kTitleField = 32;
inline constexpr int16_t kCmpVer = 2;
inline constexpr uint32_t kEntryTag = 2;
inline constexpr std::string_view kPackageMagic{"KELDOR\0\0", 8};

// entry_count is a signed 16-bit field.
inline constexpr size_t kMaxEntries = 32'767;

// The files a conversion keeps in the output folder while it runs: the
// bodies, and the package under its name with this suffix appended.
inline constexpr std::string_view kTempStoreName = "tmp.dat";
// The file that holds the output folder for one run at a time.
inline constexpr std::string_view kFolderLockName = "tmp.lock";
inline constexpr std::string_view kPartialPackageSuffix = ".part";

// The header values the handheld accepts: the engine revisions 1600 to 1714,
// 8 or 16 bits a picture pixel, 1, 2, 4 or 8 bits a mask pixel.
inline constexpr int16_t kLowestRunvers = 1600;
inline constexpr int16_t kHighestRunvers = 1714;
constexpr bool IsValidRunvers(int16_t runvers) { return runvers >= kLowestRunvers && runvers <= kHighestRunvers; }
constexpr bool IsValidGrpbits(int16_t grpbits) { return grpbits == 8 || grpbits == 16; }
constexpr bool IsValidMskbits(int16_t mskbits) { return mskbits == 1 || mskbits == 2 || mskbits == 4 || mskbits == 8; }

// The name as the index holds it: up to its first NUL, at most 15 bytes,
// ASCII letters upper-cased.
std::string StoredEntryName(std::string_view name);

inline constexpr size_t kHeaderRunversOffset = 8;
inline constexpr size_t kHeaderCmpVerOffset = 10;
inline constexpr size_t kHeaderEntryCountOffset = 12;
inline constexpr size_t kHeaderGrpbitsOffset = 14;
inline constexpr size_t kHeaderMskbitsOffset = 16;
inline constexpr size_t kHeaderReservedOffset = 18;
inline constexpr size_t kHeaderTitleOffset = 32;

inline constexpr size_t kEntryOffsetOffset = 16;
inline constexpr size_t kEntryPackedSizeOffset = 20;
inline constexpr size_t kEntryUnpackedSizeOffset = 24;
inline constexpr size_t kEntryTagOffset = 28;

struct PackageHeader {
  std::array<uint8_t, 8> magic{};
  int16_t RUNVERS = 0;
  int16_t CmpVer = 0;
  int16_t entry_count = 0;
  int16_t GRPBITS = 0;
  int16_t MSKBITS = 0;
  std::array<uint8_t, 14> reserved{};
  std::array<uint8_t, kTitleField> TITLESTR{};

  // All zero with the magic written: the state a run starts from.
  static PackageHeader WithMagic();

  std::string title() const;  // TITLESTR up to its NUL
  std::array<uint8_t, kPackageHeaderSize> Serialize() const;
  static std::optional<PackageHeader> Parse(std::span<const uint8_t> bytes);
};

struct PackageEntry {
  std::array<uint8_t, kEntryNameField> name{};
  uint32_t offset = 0;
  uint32_t packed_size = 0;
  uint32_t unpacked_size = 0;
  uint32_t tag = 0;

  std::string name_text() const;  // name up to its NUL
  std::array<uint8_t, kPackageEntrySize> Serialize() const;
  static std::optional<PackageEntry> Parse(std::span<const uint8_t> bytes);
};

// The revision range as the messages word it: RunversRange("-") is
// "1600-1714", RunversRange(" to ") "1600 to 1714".
std::string RunversRange(const char* between);

// RUNVERS as the engine names its revisions: 32, its hundreds and the letter
// of its remainder ('@' for 0, 'A' for 1: 1601 is "3216A"). A RUNVERS outside
// the range has no such letter and shows as a plain number in brackets.
std::string RunVerText(int16_t runvers);

// The reverse: the number behind a text of that form ("3217M" or "3217m" is
// 1713, whether in the range or not); none for any other text.
std::optional<int> RunversOfRunVerText(std::string_view text);

// The header's version words as the settings echo shows them, e.g.
// "RunVer:3216A  CmpVer: 2  GrpBit:16  MskBit: 8".
std::string VersionLine(const PackageHeader& header);

// The index order: bytes compared as unsigned up to the first difference or
// NUL, so a name that begins a longer one sorts first.
bool EntryNameLess(const PackageEntry& left, const PackageEntry& right);

}  // namespace keldor
