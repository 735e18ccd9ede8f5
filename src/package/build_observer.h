// Told how far a package has got, for a progress display. The builder calls
// it on its own thread; an observer that draws from another thread locks.
#pragma once

#include <cstdint>

namespace keldor {

class BuildObserver {
 public:
  virtual ~BuildObserver() = default;
  // An entry was read and handed to the compressor.
  virtual void EntryRead(uint64_t unpacked_size) = 0;
  // An entry's body is stored (packed_size 0 when the compressor failed).
  virtual void EntryStored(uint64_t unpacked_size, uint64_t packed_size) = 0;
};

}  // namespace keldor
