// PACL, the game's archive of named members.
//
//   header, 32 bytes at offset 0:
//     0   5   magic "PACL" and a zero byte
//     5   11  not read
//     16  4   member count (i32); 0 or negative: no members
//     20  12  not read
//   records, 32 bytes each, record i at 32 + 32 * i:
//     0   16  name: the bytes up to the first zero byte, all 16 when there is none
//     16  4   offset (u32) of the member's data from the start of the file
//     20  4   size (u32) of the member's data
//     24  8   not read
//
// Members lie anywhere in the file, in any order; each is reached by its offset.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/reader_context.h"
#include "platform/game_disk.h"

namespace keldor {

inline constexpr std::string_view kPaclMagic{"PACL\0", 5};
inline constexpr size_t kPaclHeaderSize = 32;
inline constexpr size_t kPaclCountOffset = 16;
inline constexpr size_t kPaclRecordSize = 32;
inline constexpr size_t kPaclNameField = 16;
inline constexpr size_t kPaclMemberOffsetOffset = 16;
inline constexpr size_t kPaclMemberSizeOffset = 20;

// The member count of an archive that begins with `header`; none when the
// magic is missing. Zero or negative: no members.
std::optional<int32_t> PaclMemberCount(std::span<const uint8_t, kPaclHeaderSize> header);

// One record of the index, its name upper-cased (ASCII letters only) and
// confined to its 16-byte field.
struct PaclRecord {
  std::string name;
  uint32_t offset = 0;
  uint32_t size = 0;

  // Whether the member's data lie inside a file of this size; a member of
  // size 0 reads nothing and always does.
  bool FitsIn(uint64_t file_size) const { return size == 0 || uint64_t{offset} + size <= file_size; }
};

// Record `index` (from 0), or none when the file ends before it.
std::optional<PaclRecord> ReadPaclRecord(GameFile& file, int32_t index);

// What the walk hands on for each member, in record order: the member's name,
// upper-cased (ASCII letters only) and confined to its 16-byte field, and the
// member's data, already run through PackDecode when they are PACK data.
// The name is valid during the call only; the handler owns the data.
using PaclMemberHandler = std::function<void(std::string_view upper_name, std::vector<uint8_t> data)>;

// The member walk shared by every reader of PACL archives (plain members here,
// pictures elsewhere), which differ only in the handler. It prints what all of
// them print: "Could not allocate memory." for a member that cannot be had
// (the member is left out), and one warning line for a damaged archive:
//   - records past the end of the file: the walk stops there;
//   - a member whose data run past the end of the file: it is left out;
//   - PACK data claiming more than their stream could give: handed on as read.
// PACK data whose stream is cut or points before the start of its output are
// handed on as decoded (the rest zero), with a problem that says how much is
// missing. An archive that cannot be opened or read, lacks the magic or has
// no members gives nothing and prints nothing; it is reported as a problem,
// as is a member that cannot be read or had in memory.
//
// With kSkipShared, a member whose bytes overlap those of an earlier member is
// left out with a warning: otherwise an archive of many records pointing at
// one member costs the records times the member's work, far beyond what the
// file's size would lead one to expect, for readers whose work per member is
// not bounded by what they store.
enum class SharedMembers { kRead, kSkipShared };
void WalkPaclArchive(ReaderContext& context, std::string_view path, const PaclMemberHandler& on_member,
                     SharedMembers shared = SharedMembers::kRead);

// Kind PACL: every member stored as its own entry under its upper-cased name.
void ReadPaclArchive(ReaderContext& context, std::string_view path);

}  // namespace keldor
