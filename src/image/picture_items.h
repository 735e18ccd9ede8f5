// The item kinds that carry pictures: PDTD, a folder of PDT files, and PDTF,
// a PACL archive of PDT files. Each picture is converted to the package's
// picture form in the mode its upper-cased name selects, and stored under
// that name.
#pragma once

#include <string_view>

#include "gamedata/reader_context.h"
#include "image/image_mode.h"

namespace keldor {

// What kind PDTD takes from its folder.
inline constexpr std::string_view kPdtPattern = "*.PDT";

// Kind PDTD: every file matching the folder path (which ends with a
// separator) followed by kPdtPattern, in listing order. A file that cannot be
// opened is passed over without a message.
void ReadPdtFolder(ReaderContext& context, std::string_view folder_path, const PictureModeNames& names);

// Kind PDTF: every member of the archive, decompressed where it is PACK data,
// in record order, through the same member walk as kind PACL.
void ReadPdtArchive(ReaderContext& context, std::string_view path, const PictureModeNames& names);

}  // namespace keldor
