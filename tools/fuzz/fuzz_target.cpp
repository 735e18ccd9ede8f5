// The libFuzzer main of one target; KELDOR_FUZZ_ENTRY names its entry.
#include <cstddef>
#include <cstdint>

#include "support/fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  keldor::testing::KELDOR_FUZZ_ENTRY(std::span<const uint8_t>(data, size));
  return 0;
}
