#include "gamedata/pacl_index.h"

#include <array>
#include <optional>

#include "base/ascii_case.h"
#include "base/byte_reader.h"
#include "gamedata/pack_decode.h"
#include "gamedata/pacl_archive.h"

namespace keldor {

namespace {

// The most packed bytes that `size` decoded bytes can take: every item a
// two-byte reference, and a flag byte before each eight items.
size_t PackedBytesFor(size_t size) { return kPackHeaderSize + 2 * size + size / 8 + 2; }

std::vector<uint8_t> MemberHead(GameFile& file, uint32_t offset, uint32_t size, size_t head_size) {
  std::vector<uint8_t> start(std::min<size_t>(size, std::max(head_size, PackedBytesFor(head_size))));
  start.resize(file.ReadAt(offset, start));
  std::optional<PackHeader> header = ReadPackHeader(start);
  if (!header || !PackSizeIsPlausible(*header, size)) {
    start.resize(std::min(start.size(), head_size));
    return start;
  }
  std::vector<uint8_t> head(std::min<size_t>(header->unpacked_size, head_size));
  // A head is only looked at to tell what the member is: where a damaged
  // stream ends does not matter here; the conversion reports it.
  (void)PackDecodeInto(start, *header, head);
  return head;
}

}  // namespace

std::vector<PaclMemberHead> ReadPaclMemberHeads(std::string_view path, size_t head_size, GameDisk& disk) {
  std::vector<PaclMemberHead> members;
  Result<std::unique_ptr<GameFile>> opened = disk.Open(path);
  if (!opened) return members;
  std::unique_ptr<GameFile>& file = *opened;
  std::array<uint8_t, kPaclHeaderSize> header{};
  if (file->ReadAt(0, header) != header.size()) return members;
  ByteReader header_reader(header);
  if (!header_reader.HasBytesAt(0, kPaclMagic)) return members;
  const int32_t count = static_cast<int32_t>(*header_reader.U32At(kPaclCountOffset));
  for (int32_t i = 0; i < count; ++i) {
    std::array<uint8_t, kPaclRecordSize> record{};
    if (file->ReadAt(kPaclHeaderSize + kPaclRecordSize * static_cast<uint64_t>(i), record) != record.size()) break;
    ByteReader reader(record);
    const uint32_t offset = *reader.U32At(kPaclMemberOffsetOffset);
    const uint32_t size = *reader.U32At(kPaclMemberSizeOffset);
    if (size > 0 && uint64_t{offset} + size > file->size()) continue;
    std::string name(reinterpret_cast<const char*>(record.data()), kPaclNameField);
    name.resize(name.find('\0') == std::string::npos ? kPaclNameField : name.find('\0'));
    UpperAscii(name);
    members.push_back({std::move(name), MemberHead(*file, offset, size, head_size)});
  }
  return members;
}

}  // namespace keldor
