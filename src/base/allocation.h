// Allocation that a hostile size cannot turn into a crash: the sizes come
// from file headers, so a refusal is an answer the caller reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace keldor {

// A zeroed buffer of the size, or none when the memory cannot be had. The
// size is 64-bit as file sizes are: on a 32-bit system a size beyond the
// address space is refused, never cut to its low bits.
[[nodiscard]] std::optional<std::vector<uint8_t>> TryAllocate(uint64_t size);

}  // namespace keldor
