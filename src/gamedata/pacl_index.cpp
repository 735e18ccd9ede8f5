#include "gamedata/pacl_index.h"

#include <array>
#include <optional>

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
  const int32_t count = PaclMemberCount(header).value_or(0);
  for (int32_t i = 0; i < count; ++i) {
    std::optional<PaclRecord> record = ReadPaclRecord(*file, i);
    if (!record) break;
    if (!record->FitsIn(file->size())) continue;
    members.push_back({std::move(record->name), MemberHead(*file, record->offset, record->size, head_size)});
  }
  return members;
}

}  // namespace keldor
