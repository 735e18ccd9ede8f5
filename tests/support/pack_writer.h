// Writes PACK data: a stream built item by item, or a compressor that finds
// real back-references (overlapping ones included) in a 4096-byte window.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace keldor::testing {

// One PACK stream, item by item, with the flag bytes placed as the decoder
// reads them. Finish() gives the whole PACK data: header, then stream.
class PackStreamWriter {
 public:
  void Literal(uint8_t byte);
  // distance 1 to 4096, count 2 to 17.
  void Reference(size_t distance, size_t count);

  // How many bytes the items written so far decode to.
  size_t unpacked_size() const { return unpacked_size_; }

  // The header's sizes are the decoded length and the header plus stream;
  // tests that need other values patch them (StoreU32 at 8 and 12).
  std::vector<uint8_t> Finish() const;

 private:
  void StartItem(bool literal);

  std::vector<uint8_t> stream_;
  size_t flag_position_ = 0;
  int items_in_group_ = 8;
  size_t unpacked_size_ = 0;
};

// Greedy LZ77 over the 4096-byte window: every match of 3 to 17 bytes found
// through a hash chain becomes a reference, a run becomes a reference of
// distance 1. The result decodes to exactly the input.
std::vector<uint8_t> PackCompress(std::span<const uint8_t> data);

}  // namespace keldor::testing
