// Writes CG-mode data files: "CGMDT" and a zero byte, 26 header bytes of the
// caller's, then the body as PACK data scrambled with the engine's table.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace keldor::testing {

// header_rest: the 26 bytes behind the magic (fewer are padded with zeros).
// The body is compressed with PackCompress, then scrambled.
std::vector<uint8_t> WriteCgmFile(std::span<const uint8_t> header_rest, std::span<const uint8_t> body);

// The same with the bytes behind the header given as they are before
// scrambling (PACK data or anything else, for damaged files).
std::vector<uint8_t> WriteCgmFileRaw(std::span<const uint8_t> header_rest, std::span<const uint8_t> unscrambled);

}  // namespace keldor::testing
