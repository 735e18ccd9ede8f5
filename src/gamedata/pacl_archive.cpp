#include "gamedata/pacl_archive.h"

#include <array>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "base/ascii_case.h"
#include "base/byte_reader.h"
#include "gamedata/entry_name.h"
#include "gamedata/pack_decode.h"

namespace keldor {

namespace {

// The member's data after PackDecode, or none when memory failed or the
// stream is mostly missing (each a problem). PACK data that claim an
// impossible size stay as read.
std::optional<std::vector<uint8_t>> UnpackMember(ReaderContext& context, std::string_view archive,
                                                 std::string_view name, std::vector<uint8_t> data) {
  std::optional<PackHeader> header = ReadPackHeader(data);
  if (!header) return data;
  if (!PackSizeIsPlausible(*header, data.size())) {
    ReportProblem(context, ProblemKind::kStoredAsRead,
                  FormatText("Store '%s' as read: its PACK header claims %u bytes, more than its %zu bytes can hold",
                             std::string(name).c_str(), header->unpacked_size, data.size()),
                  archive, name);
    return data;
  }
  // Measured before the output is allocated: a claim of 4 GiB from a stream
  // that breaks at once took minutes and twice that in memory.
  if (const size_t yield = PackStreamYield(data, *header); PackZerosOutweighData(*header, yield)) {
    ReportProblem(context, ProblemKind::kStreamBroken,
                  FormatText("'%s' is left out: its PACK stream ends after %zu of the %u bytes its header claims",
                             std::string(name).c_str(), yield, header->unpacked_size),
                  archive, name);
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> decoded = TryAllocate(header->unpacked_size);
  if (!decoded) {
    ReportOutOfMemory(context, archive, name, header->unpacked_size);
    return std::nullopt;
  }
  const PackDecodeEnd end = PackDecodeInto(data, *header, *decoded);
  if (!end.complete()) {
    // Stored as decoded, as it always was; the user learns what is missing.
    ReportProblem(context, ProblemKind::kZerosFilled, FormatText("'%s': ", std::string(name).c_str()) + PackDamage(end),
                  archive, name);
  }
  return decoded;
}

// The byte ranges that earlier members took, none overlapping another.
class TakenRanges {
 public:
  // Takes [offset, offset + size) when no earlier range overlaps it.
  bool Take(uint64_t offset, uint64_t size) {
    if (size == 0) return true;
    const uint64_t end = offset + size;
    auto next = taken_.lower_bound(offset);  // the first range starting at or after offset
    if (next != taken_.end() && next->first < end) return false;
    if (next != taken_.begin() && std::prev(next)->second > offset) return false;
    taken_.emplace(offset, end);
    return true;
  }

 private:
  std::map<uint64_t, uint64_t> taken_;  // start -> end
};

}  // namespace

std::optional<int32_t> PaclMemberCount(std::span<const uint8_t, kPaclHeaderSize> header) {
  ByteReader reader(header);
  if (!reader.HasBytesAt(0, kPaclMagic)) return std::nullopt;
  return static_cast<int32_t>(*reader.U32At(kPaclCountOffset));
}

std::optional<PaclRecord> ReadPaclRecord(GameFile& file, int32_t index) {
  std::array<uint8_t, kPaclRecordSize> bytes{};
  if (file.ReadAt(kPaclHeaderSize + kPaclRecordSize * static_cast<uint64_t>(index), bytes) != bytes.size()) {
    return std::nullopt;
  }
  // Confined to the field: a name without a zero byte is 16 bytes long and
  // the offset behind it stays as the file has it.
  const std::string_view field(reinterpret_cast<const char*>(bytes.data()), kPaclNameField);
  PaclRecord record{UpperAsciiCopy(field.substr(0, field.find('\0')))};
  ByteReader reader(bytes);
  record.offset = *reader.U32At(kPaclMemberOffsetOffset);
  record.size = *reader.U32At(kPaclMemberSizeOffset);
  return record;
}

void WalkPaclArchive(ReaderContext& context, std::string_view path, const PaclMemberHandler& on_member,
                     SharedMembers shared) {
  const std::string archive_name(EntryNameOf(path));
  Result<std::unique_ptr<GameFile>> opened = DiskOf(context).Open(path);
  if (!opened) {
    ReportNotOpened(context, archive_name, opened.why());
    return;
  }
  std::unique_ptr<GameFile>& file = *opened;
  std::array<uint8_t, kPaclHeaderSize> header{};
  const size_t header_read = file->ReadAt(0, header);
  if (header_read < header.size() && file->size() >= header.size()) {
    ReportProblem(context, ProblemKind::kCannotRead,
                  FormatText("'%s' cannot be read: %s", archive_name.c_str(), file->read_error().c_str()),
                  archive_name);
    return;
  }
  const std::optional<int32_t> member_count = PaclMemberCount(header);
  if (!member_count) {
    ReportProblem(context, ProblemKind::kWrongFormat, FormatText("'%s' is not a PACL archive", archive_name.c_str()),
                  archive_name);
    return;
  }
  const int32_t count = *member_count;
  if (count <= 0) {
    ReportProblem(context, ProblemKind::kNoMembers,
                  FormatText("'%s' is a PACL archive without members", archive_name.c_str()), archive_name);
    return;
  }

  TakenRanges taken;
  for (int32_t i = 0; i < count; ++i) {
    std::optional<PaclRecord> record = ReadPaclRecord(*file, i);
    if (!record) {
      ReportProblem(context, ProblemKind::kMembersCut,
                    FormatText("'%s' ends before member record %d of %d: the rest are left out", archive_name.c_str(),
                               i + 1, count),
                    archive_name);
      return;
    }
    const std::string& name = record->name;
    // Never store bytes the file does not hold.
    if (!record->FitsIn(file->size())) {
      ReportProblem(context, ProblemKind::kEntrySkipped,
                    FormatText("Skip '%s': its %u bytes at offset %u run past the end of '%s'", name.c_str(),
                               record->size, record->offset, archive_name.c_str()),
                    archive_name, name);
      continue;
    }
    if (shared == SharedMembers::kSkipShared && !taken.Take(record->offset, record->size)) {
      ReportProblem(context, ProblemKind::kEntrySkipped,
                    FormatText("Skip '%s': its bytes at offset %u are those of an earlier member of '%s'", name.c_str(),
                               record->offset, archive_name.c_str()),
                    archive_name, name);
      continue;
    }
    std::optional<std::vector<uint8_t>> data = TryAllocate(record->size);
    if (!data) {
      ReportOutOfMemory(context, archive_name, name, record->size);
      continue;
    }
    const size_t read = file->ReadAt(record->offset, *data);
    if (read != data->size()) {
      ReportProblem(context, ProblemKind::kCannotRead,
                    FormatText("'%s' of '%s' is left out: only %zu of its %u bytes could be read (%s)", name.c_str(),
                               archive_name.c_str(), read, record->size, file->read_error().c_str()),
                    archive_name, name);
      continue;
    }
    data = UnpackMember(context, archive_name, name, std::move(*data));
    if (data) on_member(name, std::move(*data));
  }
}

void ReadPaclArchive(ReaderContext& context, std::string_view path) {
  WalkPaclArchive(context, path, [&context](std::string_view name, std::vector<uint8_t> data) {
    context.package.AddEntry(name, data);
  });
}

}  // namespace keldor
