// Writes PACL archives: header, one record per member, then the members'
// data back to back in member order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keldor::testing {

struct PaclMember {
  std::string name;  // at most 16 bytes; 16 leave no zero byte in the field
  std::vector<uint8_t> data;
};

std::vector<uint8_t> WritePaclArchive(const std::vector<PaclMember>& members);

// Where record i stands, for tests that damage an archive.
size_t PaclRecordPosition(size_t index);

}  // namespace keldor::testing
