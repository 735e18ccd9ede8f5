#include "package/package_reader.h"

#include <lzo/lzo1x.h>

#include <algorithm>

#include "base/allocation.h"
#include "base/byte_reader.h"
#include "base/text_format.h"

namespace keldor {

namespace {

// LZO1X encodes a long match in about one input byte per 255 output bytes
// and can do no better, so a body cannot unpack to more than this. A larger
// unpacked_size is a damaged record, refused before memory is reserved.
constexpr uint64_t kMaxLzoExpansion = 256;
constexpr uint64_t kLzoExpansionSlack = 4096;

// The first room for a body's data, as a multiple of its size (at least
// kFirstRoom), and the factor by which it grows once the stream has filled
// it: most bodies fit at once, a second pass (32 times the first room comes
// within a few bytes of the most a body can yield) repeats at most a
// thirty-second of the work, and a third is rarer still.
constexpr uint64_t kFirstRoomPerByte = 8;
constexpr uint64_t kRoomGrowth = 32;
constexpr uint64_t kFirstRoom = uint64_t{1} << 20;

bool FitsExpansion(uint64_t packed_size, uint64_t unpacked_size) {
  return unpacked_size <= packed_size * kMaxLzoExpansion + kLzoExpansionSlack;
}

}  // namespace

Result<PackageIndex> ParsePackageIndex(std::span<const uint8_t> head, uint64_t file_size) {
  if (file_size < kPackageHeaderSize || head.size() < kPackageHeaderSize) {
    return Failure{FormatText("the file is %llu bytes long, too short for the %zu-byte package header", Ull(file_size),
                              kPackageHeaderSize)};
  }
  ByteReader reader(head);
  if (!reader.HasBytesAt(0, kPackageMagic)) {
    return Failure{"the file does not begin with the package magic \"KELDOR\""};
  }
  PackageIndex index;
  index.header = *PackageHeader::Parse(head);
  index.file_size = file_size;
  if (index.header.entry_count < 0) {
    return Failure{FormatText("the header's entry count %d is negative", index.header.entry_count)};
  }
  const size_t count = static_cast<size_t>(index.header.entry_count);
  const uint64_t index_end = kPackageHeaderSize + uint64_t{kPackageEntrySize} * count;
  if (index_end > file_size) {
    return Failure{
        FormatText("the header announces %zu entries, whose index ends at byte %llu, past the end of the "
                   "file (%llu bytes)",
                   count, Ull(index_end), Ull(file_size))};
  }
  if (!reader.Seek(kPackageHeaderSize)) return Failure{"the index could not be read whole"};
  index.entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    auto record = reader.Bytes(kPackageEntrySize);
    if (!record) {
      return Failure{"the index could not be read whole"};
    }
    index.entries.push_back(*PackageEntry::Parse(*record));
  }
  return index;
}

UnpackedBody UnpackBody(std::span<const uint8_t> body, uint32_t unpacked_size) {
  if (!FitsExpansion(body.size(), unpacked_size)) {
    return Failure{
        FormatText("a body of %zu bytes cannot unpack to the %u bytes the index says", body.size(), unpacked_size),
        ErrorKind::kWrongSize};
  }
  // One spare byte shows a body that would give more than unpacked_size
  // (counted in 64 bits: 4 GiB and one byte is no size on a 32-bit system).
  const uint64_t whole = uint64_t{unpacked_size} + 1;
  // The size is the index's word, not the body's: the room starts at what
  // an ordinary body unpacks to and grows only while the stream fills it, so
  // a damaged record costs what its stream yields, not what it claims.
  uint64_t room_size = std::min(whole, std::max(kFirstRoom, body.size() * kFirstRoomPerByte));
  std::vector<uint8_t> data;
  lzo_uint produced = 0;
  int code = LZO_E_OK;
  for (;;) {
    data.clear();
    data.shrink_to_fit();
    std::optional<std::vector<uint8_t>> room = TryAllocate(room_size);
    if (!room) {
      return Failure{FormatText("not enough memory to unpack %u bytes", unpacked_size), ErrorKind::kOutOfMemory};
    }
    data = std::move(*room);
    produced = static_cast<lzo_uint>(data.size());
    code = lzo1x_decompress_safe(body.data(), static_cast<lzo_uint>(body.size()), data.data(), &produced, nullptr);
    if (code != LZO_E_OUTPUT_OVERRUN || room_size == whole) break;
    room_size = std::min(whole, room_size * kRoomGrowth);
  }
  if (code == LZO_E_OUTPUT_OVERRUN || (code == LZO_E_OK && produced > unpacked_size)) {
    return Failure{FormatText("unpacks to more than the %u bytes the index says", unpacked_size),
                   ErrorKind::kWrongSize};
  }
  if (code != LZO_E_OK) {
    return Failure{code == LZO_E_INPUT_NOT_CONSUMED
                       ? std::string("the body has bytes after the end of its LZO1X stream")
                       : FormatText("the body is no valid LZO1X stream (LZO error %d)", code),
                   ErrorKind::kNotLzo};
  }
  if (produced != unpacked_size) {
    return Failure{FormatText("unpacks to %llu bytes, the index says %u", Ull(produced), unpacked_size),
                   ErrorKind::kWrongSize};
  }
  data.resize(unpacked_size);
  return data;
}

UnpackedBody UnpackHead(std::span<const uint8_t> body, uint32_t unpacked_size, size_t count) {
  if (count >= unpacked_size) return UnpackBody(body, unpacked_size);
  std::vector<uint8_t> head(count);
  lzo_uint produced = static_cast<lzo_uint>(head.size());
  const int code =
      lzo1x_decompress_safe(body.data(), static_cast<lzo_uint>(body.size()), head.data(), &produced, nullptr);
  // The decoder stops before a copy that would pass the end of the room,
  // so a long match may leave the head short: then the whole is decoded.
  if (code == LZO_E_OUTPUT_OVERRUN && produced == count) return head;
  UnpackedBody whole = UnpackBody(body, unpacked_size);
  if (whole) whole->resize(count);
  return whole;
}

Result<PackageFile> PackageFile::Open(const std::string& native_path) {
  auto file = OpenNativeInputFile(native_path);
  if (!file) {
    return Failure{"cannot be opened: " + file.error(), file.kind()};
  }
  const uint64_t file_size = file->size();
  std::vector<uint8_t> head(kPackageHeaderSize);
  if (file_size < kPackageHeaderSize) return Failure{ParsePackageIndex({}, file_size).error()};
  if (file->ReadAt(0, head) != head.size()) return Failure{"the header cannot be read: " + file->read_error()};
  // The index is read only once its size is known to fit in the file.
  const auto count = PackageHeader::Parse(head)->entry_count;
  const uint64_t index_end = kPackageHeaderSize + kPackageEntrySize * static_cast<uint64_t>(count < 0 ? 0 : count);
  if (head.size() < index_end && index_end <= file_size) {
    head.resize(static_cast<size_t>(index_end));
    std::span<uint8_t> records(head.data() + kPackageHeaderSize, head.size() - kPackageHeaderSize);
    if (file->ReadAt(kPackageHeaderSize, records) != records.size()) {
      return Failure{"the index cannot be read: " + file->read_error()};
    }
  }
  Result<PackageIndex> parsed = ParsePackageIndex(head, file_size);
  if (!parsed) return Failure{parsed.error()};
  return PackageFile(std::move(*file), std::move(*parsed));
}

bool PackageFile::BodyInsideFile(const PackageEntry& entry) const {
  return entry.offset >= index_.bodies_start() && uint64_t{entry.offset} + entry.packed_size <= index_.file_size;
}

Result<std::vector<uint8_t>> PackageFile::ReadBody(const PackageEntry& entry) {
  if (!BodyInsideFile(entry)) {
    return Failure{FormatText("the body (%u bytes at offset %u) does not lie inside the file (%llu bytes)",
                              entry.packed_size, entry.offset, Ull(index_.file_size)),
                   ErrorKind::kOutsideFile};
  }
  std::vector<uint8_t> body(entry.packed_size);
  if (file_.ReadAt(entry.offset, body) != body.size()) {
    return Failure{FormatText("the body (%u bytes at offset %u) cannot be read: ", entry.packed_size, entry.offset) +
                       file_.read_error(),
                   ErrorKind::kUnreadable};
  }
  return body;
}

UnpackedBody PackageFile::Unpack(const PackageEntry& entry) {
  auto body = ReadBody(entry);
  if (!body) return body.why();
  return UnpackBody(*body, entry.unpacked_size);
}

UnpackedBody PackageFile::UnpackHead(const PackageEntry& entry, size_t count) {
  auto body = ReadBody(entry);
  if (!body) return body.why();
  return keldor::UnpackHead(*body, entry.unpacked_size, count);
}

}  // namespace keldor
