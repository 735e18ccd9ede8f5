/*
 * Builds a CG-mode data file in memory: WriteCgmFile compresses the body and leaves header and
 * scrambling to WriteCgmFileRaw, which takes the bytes as they are.
 */
#include "support/cgm_writer.h"

#include <algorithm>
#include <cassert>

#include "gamedata/cgm_data.h"
#include "gamedata/cgm_scramble_table.h"
#include "support/pack_writer.h"

namespace keldor::testing {

std::vector<uint8_t> WriteCgmFileRaw(std::span<const uint8_t> header_rest, std::span<const uint8_t> unscrambled) {
  // A longer header_rest would be copied past the end of the vector, which is only kCgmHeaderSize
  // bytes long at that point.
  assert(header_rest.size() <= kCgmHeaderSize - kCgmMagic.size());
  std::vector<uint8_t> file(kCgmHeaderSize);
  std::copy(kCgmMagic.begin(), kCgmMagic.end(), file.begin());
  std::copy(header_rest.begin(), header_rest.end(), file.begin() + static_cast<ptrdiff_t>(kCgmMagic.size()));
  for (size_t position = 0; position < unscrambled.size(); ++position) {
    // The table is counted from the start of the body, not of the file, and repeats: byte 256 uses
    // entry 0 again. XOR with the same table restores the bytes.
    file.push_back(static_cast<uint8_t>(unscrambled[position] ^ kCgmScrambleTable[position % 256]));
  }
  return file;
}

std::vector<uint8_t> WriteCgmFile(std::span<const uint8_t> header_rest, std::span<const uint8_t> body) {
  return WriteCgmFileRaw(header_rest, PackCompress(body));
}

}  // namespace keldor::testing
