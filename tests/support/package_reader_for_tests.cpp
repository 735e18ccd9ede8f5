/*
 * Loads a whole package file into memory, then walks its index and unpacks each body. Sizes and
 * offsets are checked against the file before they are used, and one bad record makes the whole
 * read fail instead of giving a partial package.
 */
#include "support/package_reader_for_tests.h"

#include <lzo/lzo1x.h>

#include <fstream>
#include <iterator>

namespace keldor::testing {

std::optional<PackageForTests> ReadPackageForTests(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return std::nullopt;
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  std::span<const uint8_t> bytes(file);

  if (bytes.size() < kPackageHeaderSize) return std::nullopt;
  auto header = PackageHeader::Parse(bytes.first(kPackageHeaderSize));
  // A negative count would become a huge size_t below.
  if (!header || header->entry_count < 0) return std::nullopt;
  PackageForTests package{*header, {}};
  const size_t count = static_cast<size_t>(header->entry_count);
  if (bytes.size() < kPackageHeaderSize + kPackageEntrySize * count) return std::nullopt;

  for (size_t i = 0; i < count; ++i) {
    auto record = PackageEntry::Parse(bytes.subspan(kPackageHeaderSize + kPackageEntrySize * i, kPackageEntrySize));
    // The sum is made in 64 bits so that it cannot wrap round and pass the check.
    if (!record || uint64_t{record->offset} + record->packed_size > bytes.size()) return std::nullopt;
    PackageEntryForTests entry{*record, record->name_text(), std::vector<uint8_t>(record->unpacked_size)};
    // Goes in as the room in the buffer and comes back as the bytes written, so a body that
    // unpacks too short is caught too.
    lzo_uint length = entry.data.size();
    int result =
        lzo1x_decompress_safe(bytes.data() + record->offset, record->packed_size, entry.data.data(), &length, nullptr);
    if (result != LZO_E_OK || length != record->unpacked_size) return std::nullopt;
    package.entries.push_back(std::move(entry));
  }
  return package;
}

}  // namespace keldor::testing
