// The CG-mode data file (kind CGMF).
//
//   offset  size  field
//   0       6     magic "CGMDT" and a zero byte
//   6       26    not read; carried into the entry unchanged
//   32      ...   body: PACK data, scrambled with kCgmScrambleTable
//
// Stored as one entry: the file's first 32 bytes as read, then the body
// descrambled and decoded; the length is the unpacked size plus 32.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gamedata/reader_context.h"

namespace keldor {

inline constexpr std::string_view kCgmMagic{"CGMDT\0", 6};
inline constexpr size_t kCgmHeaderSize = 32;

// Whether a file is CG-mode data that ReadCgmData stores: the magic, a body,
// and plausible PACK data at the body's start once descrambled. Looks only at
// the file's first kCgmCheckSize bytes (`head`, fewer when the file is
// shorter) and its size, so a survey of a game folder need not read it whole.
inline constexpr size_t kCgmCheckSize = 48;
bool IsStorableCgmData(std::span<const uint8_t> head, uint64_t file_size);

// Stores the file under the part of the path after its last separator,
// upper-cased. A file that cannot be opened or lacks the magic is passed
// over without a message (reported as a problem); one whose body is no usable PACK data stores
// nothing and prints one warning line; one whose PACK stream is damaged is
// stored as decoded, with a problem that says how much is missing.
void ReadCgmData(ReaderContext& context, std::string_view path);

}  // namespace keldor
