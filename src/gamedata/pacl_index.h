// A quick look into a PACL archive (the layout is in pacl_archive.h): the
// members its index names, each with the first bytes of its data only, for
// telling what an archive holds without the cost of decoding every member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_disk.h"

namespace keldor {

struct PaclMemberHead {
  std::string name;           // upper-cased and confined to its field, as the member walk names it
  std::vector<uint8_t> head;  // at most the asked number of bytes, after PACK decoding for PACK data
};

// The members the walk would hand on, in record order: records past the end
// of the file end the index, a member whose data run past the end is left
// out. Empty when the file cannot be opened, is no PACL archive or has no
// members. Only the index and the start of each member are read.
std::vector<PaclMemberHead> ReadPaclMemberHeads(std::string_view path, size_t head_size,
                                                GameDisk& disk = SystemGameDisk());

}  // namespace keldor
