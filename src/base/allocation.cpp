/*
 * A size the vector refuses, by bad_alloc or by length_error, becomes an empty answer; the range
 * check first keeps the narrowing cast exact.
 */
#include "base/allocation.h"

#include <limits>
#include <new>
#include <stdexcept>

namespace keldor {

std::optional<std::vector<uint8_t>> TryAllocate(uint64_t size) {
  if (size > std::numeric_limits<size_t>::max()) return std::nullopt;
  try {
    return std::vector<uint8_t>(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

}  // namespace keldor
