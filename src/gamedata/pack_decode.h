// PACK, the game's LZ compression.
//
//   offset  size  field
//   0       5     magic "PACK" and a zero byte
//   5       3     not read
//   8       4     unpacked size (u32): the length of the decoded data
//   12      4     packed size (u32): the length of the packed data, header included
//   16      ...   stream: groups of one flag byte and up to eight items
//
// The flag bits are used from 0x80 down, one per item: 1 is a literal (one
// byte, copied), 0 a reference (u16 t: distance (t >> 4) + 1 from 1 to 4096,
// count (t & 0x0F) + 2 from 2 to 17). References copy byte by byte, so a
// distance below the count repeats the last bytes. There is no end marker:
// the stream ends when the output is full or the packed size is used up
// (tested before each item only, so the last group's flag byte and first
// item may reach up to two bytes beyond it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldor {

inline constexpr std::string_view kPackMagic{"PACK\0", 5};
inline constexpr size_t kPackHeaderSize = 16;
inline constexpr size_t kPackUnpackedSizeOffset = 8;
inline constexpr size_t kPackPackedSizeOffset = 12;
inline constexpr size_t kPackMaxDistance = 4096;
inline constexpr size_t kPackMaxCount = 17;

struct PackHeader {
  uint32_t unpacked_size = 0;
  uint32_t packed_size = 0;
};

// The header of PACK data, or none when the data are not PACK data (shorter
// than the header, or without the magic and its zero byte).
[[nodiscard]] std::optional<PackHeader> ReadPackHeader(std::span<const uint8_t> data);

// False when no stream in the data could produce the unpacked size: each
// stream byte yields at most 8 output bytes, so a larger claim is damaged or
// hostile and must not be allocated. The stream is taken as the smaller of
// the packed size and the bytes actually there.
[[nodiscard]] bool PackSizeIsPlausible(const PackHeader& header, size_t data_size);

// How many bytes the stream writes before it ends (the unpacked size for a
// sound stream), found without an output: a stream that breaks at once
// costs nothing to measure, whatever its header claims.
[[nodiscard]] size_t PackStreamYield(std::span<const uint8_t> data, const PackHeader& header);

// Zeros are filled in where a damaged stream ends early; a header may claim
// gigabytes of them from a stream that writes nothing. Beyond this many,
// and more than the stream writes, the member is no data worth storing.
inline constexpr uint64_t kMaxPackZeroFill = 16u << 20;
[[nodiscard]] bool PackZerosOutweighData(const PackHeader& header, size_t yield);

// How far a stream filled its output. A sound stream fills it whole; a cut
// one, or one that meets a reference reaching before the output's start,
// ends early and leaves the rest zero.
struct PackDecodeEnd {
  size_t written = 0;    // bytes the stream wrote
  size_t unwritten = 0;  // bytes it left zero
  // Non-zero when the stream ended at a reference: how many bytes before the
  // start of the output it points.
  size_t reference_before_start = 0;
  bool complete() const { return unwritten == 0; }
};

// What was wrong with a stream that did not fill its output, in words for
// the user: "the PACK stream ends 300 bytes early; they are zeros". Empty
// for a complete one.
std::string PackDamage(const PackDecodeEnd& end);

// Decodes the stream of the data into the output, which holds exactly the
// unpacked size and is zero. Never reads outside the data or writes outside
// the output: a stream that is cut, or a reference that reaches before the
// output's start, ends the decoding and leaves the rest of the output zero.
[[nodiscard]] PackDecodeEnd PackDecodeInto(std::span<const uint8_t> data, const PackHeader& header,
                                           std::span<uint8_t> output);

// The decoded data, of the unpacked size; none when the data are not PACK
// data, their unpacked size is implausible, or the output cannot be had.
// Callers that must tell these apart use the three functions above.
[[nodiscard]] std::optional<std::vector<uint8_t>> PackDecode(std::span<const uint8_t> data);

}  // namespace keldor
