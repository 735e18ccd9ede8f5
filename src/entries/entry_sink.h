// Where the readers hand the named buffers they make: the package builder in
// a conversion, a collector that only counts them in a dry run.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace keldor {

class EntrySink {
 public:
  virtual ~EntrySink() = default;
  // Takes one entry. The sink keeps no reference to name or data.
  virtual void AddEntry(std::string_view name, std::span<const uint8_t> data) = 0;
};

}  // namespace keldor
