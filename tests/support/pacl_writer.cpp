/*
 * Lays out an archive in one pass: the header and all records are reserved first, then each
 * member's data is appended while its record is filled in. PaclRecordPosition gives both the
 * record places and, for the member count, the start of the data.
 */
#include "support/pacl_writer.h"

#include <algorithm>
#include <cassert>

#include "base/byte_reader.h"
#include "gamedata/pacl_archive.h"

namespace keldor::testing {

size_t PaclRecordPosition(size_t index) { return kPaclHeaderSize + kPaclRecordSize * index; }

std::vector<uint8_t> WritePaclArchive(const std::vector<PaclMember>& members) {
  // Zero-filled, so a name shorter than its field is followed by zero bytes.
  std::vector<uint8_t> archive(PaclRecordPosition(members.size()));
  std::copy(kPaclMagic.begin(), kPaclMagic.end(), archive.begin());
  StoreU32(archive, kPaclCountOffset, static_cast<uint32_t>(members.size()));
  for (size_t i = 0; i < members.size(); ++i) {
    const PaclMember& member = members[i];
    assert(member.name.size() <= kPaclNameField);
    const size_t record = PaclRecordPosition(i);
    std::copy(member.name.begin(), member.name.end(), archive.begin() + static_cast<ptrdiff_t>(record));
    // Must come before the insert: the archive's size is now where this member's data will start.
    StoreU32(archive, record + kPaclMemberOffsetOffset, static_cast<uint32_t>(archive.size()));
    StoreU32(archive, record + kPaclMemberSizeOffset, static_cast<uint32_t>(member.data.size()));
    archive.insert(archive.end(), member.data.begin(), member.data.end());
  }
  return archive;
}

}  // namespace keldor::testing
