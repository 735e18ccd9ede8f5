// Reading a package back: the header and the index, then one body at a time.
//
// A package on disk may be damaged, truncated or made by someone else, so
// nothing in it is trusted: the count is checked against the file's length
// before a record is read, every body's position against the file before it
// is read, and every unpacked size against what its body could produce
// before memory is reserved for it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "package/package_format.h"
#include "platform/file_handles.h"

namespace keldor {

// What a package says about itself: its header and its index, as stored.
struct PackageIndex {
  PackageHeader header;
  std::vector<PackageEntry> entries;  // in index order
  uint64_t file_size = 0;

  // Where the first body must start: right behind the index.
  uint64_t bodies_start() const { return kPackageHeaderSize + kPackageEntrySize * entries.size(); }
};

// Parses header and index from the first bytes of a package (the whole file
// or at least its first 64 + 32 x count bytes) whose full length is
// file_size. Fails on a short file, a wrong magic, a negative count and an
// index that does not fit in the file.
// The index, or the reason there is none, in words for the user.
[[nodiscard]] Result<PackageIndex> ParsePackageIndex(std::span<const uint8_t> head, uint64_t file_size);

// An entry's data; a failure's kind is kOutsideFile, kNotLzo, kWrongSize,
// kOutOfMemory or kUnreadable (the body lies inside the file, but reading it
// failed), its words are for the user.
using UnpackedBody = Result<std::vector<uint8_t>>;

// Decompresses one body with lzo1x_decompress_safe; it must give exactly
// unpacked_size bytes and consume the whole body.
[[nodiscard]] UnpackedBody UnpackBody(std::span<const uint8_t> body, uint32_t unpacked_size);

// The first `count` bytes of a body's data (all of it when it holds fewer),
// decoded without the rest: enough to tell an entry by its header, at a
// fraction of the cost for a package of thousands of entries. Only what is
// decoded is checked; a failure says why as UnpackBody would.
[[nodiscard]] UnpackedBody UnpackHead(std::span<const uint8_t> body, uint32_t unpacked_size, size_t count);

// An open package file with its parsed index.
class PackageFile {
 public:
  // Opens and parses by a native path; the error names the problem.
  [[nodiscard]] static Result<PackageFile> Open(const std::string& native_path);

  const PackageIndex& index() const { return index_; }

  // True when the entry's body lies inside the file (and behind the index).
  bool BodyInsideFile(const PackageEntry& entry) const;

  // The body's compressed bytes; a failure of kind kOutsideFile or
  // kUnreadable otherwise.
  [[nodiscard]] Result<std::vector<uint8_t>> ReadBody(const PackageEntry& entry);

  // The entry's data, decompressed and checked against unpacked_size.
  [[nodiscard]] UnpackedBody Unpack(const PackageEntry& entry);
  // The first `count` bytes of the entry's data (UnpackHead).
  [[nodiscard]] UnpackedBody UnpackHead(const PackageEntry& entry, size_t count);

 private:
  PackageFile(InputFile file, PackageIndex index) : file_(std::move(file)), index_(std::move(index)) {}

  InputFile file_;
  PackageIndex index_;
};

}  // namespace keldor
