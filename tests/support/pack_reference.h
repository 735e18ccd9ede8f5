// A straight reading of the PACK format with a check on every byte, to hold
// the decoder's fast path against (in the tests and in the fuzz target).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace keldor::testing {

// The data's header must be there (16 bytes); the output has the unpacked
// size, and whatever the stream does not write stays zero.
std::vector<uint8_t> ReferencePackDecode(std::span<const uint8_t> data);

}  // namespace keldor::testing
