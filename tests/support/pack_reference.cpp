/*
 * Decodes one item at a time, taking a flag bit from the top of each flag byte to choose between a
 * literal and a back reference.
 */
#include "support/pack_reference.h"

#include "base/byte_reader.h"

namespace keldor::testing {

std::vector<uint8_t> ReferencePackDecode(std::span<const uint8_t> data) {
  ByteReader header(data);
  const uint32_t unpacked = *header.U32At(8), packed = *header.U32At(12);
  std::vector<uint8_t> out(unpacked);
  size_t in = 16, o = 0, bits = 0;
  unsigned flags = 0;
  // The packed size counts the 16 header bytes, as does the read position.
  while (o < unpacked && in < packed) {
    if (bits == 0) {
      if (in >= data.size()) break;
      flags = data[in++];
      bits = 8;
    }
    const bool literal = flags & 0x80;
    flags <<= 1;
    --bits;
    if (literal) {
      if (in >= data.size()) break;
      out[o++] = data[in++];
      continue;
    }
    if (in + 2 > data.size()) break;
    const unsigned t = data[in] | data[in + 1] << 8;
    in += 2;
    // The bytes 0x21 0x00 give distance 3 and count 3.
    const size_t distance = (t >> 4) + 1, count = (t & 15) + 2;
    if (distance > o) break;
    for (size_t i = 0; i < count && o < unpacked; ++i, ++o) out[o] = out[o - distance];
  }
  return out;
}

}  // namespace keldor::testing
