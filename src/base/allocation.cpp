#include "base/allocation.h"

#include <new>
#include <stdexcept>

namespace keldor {

std::optional<std::vector<uint8_t>> TryAllocate(size_t size) {
  try {
    return std::vector<uint8_t>(size);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

}  // namespace keldor
