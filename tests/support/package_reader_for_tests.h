// Reads a package file back for tests: header, index records and each
// entry's data decompressed with lzo1x_decompress_safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/package_format.h"

namespace keldor::testing {

struct PackageEntryForTests {
  PackageEntry record;
  std::string name;  // the record's name up to its NUL
  std::vector<uint8_t> data;
};

struct PackageForTests {
  PackageHeader header;
  std::vector<PackageEntryForTests> entries;  // in index order
};

// None when the file is missing, cut, or a body does not decompress to its
// unpacked size.
std::optional<PackageForTests> ReadPackageForTests(const std::string& path);

}  // namespace keldor::testing
