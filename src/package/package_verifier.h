// The checks of `keldor verify`: is this file a package exactly as the
// builder writes it? Each problem found is one line of text for the user.
#pragma once

#include <string>
#include <vector>

#include "package/package_reader.h"

namespace keldor {

// The name of an index record as it can be shown on a console: Shift-JIS
// characters kept, every other byte outside printable ASCII as \xNN.
std::string DisplayEntryName(const PackageEntry& entry);

// The header's settings fields against the ranges the settings allow.
std::vector<std::string> CheckPackageHeader(const PackageHeader& header);

// Every record alone: tag, name field.
std::vector<std::string> CheckIndexRecords(const PackageIndex& index);

// The index in the builder's order (a stable sort by EntryNameLess).
std::vector<std::string> CheckIndexOrder(const PackageIndex& index);

// Every body inside the file, and the bodies together covering the region
// from the end of the index to the end of the file without gap or overlap
// (they are written back to back, so sorted by offset they must tile it).
std::vector<std::string> CheckBodyLayout(const PackageIndex& index);

// The entries whose bodies the unpacking checks read, in index order: each
// body inside the file once, and none that overlaps a body before it in the
// file (the layout check names those). One body of a hostile index can stand
// for every entry, and unpacking it once per entry would run for hours.
std::vector<size_t> EntriesWithOwnBody(const PackageIndex& index);

// Every body that lies inside the file and overlaps no other decompresses to
// exactly its unpacked_size bytes.
std::vector<std::string> CheckBodiesUnpack(PackageFile& package);

// Every body that unpacks (of those the check above reads) is what LZO1X-999 makes of its data today, byte
// for byte. LZO streams carry no checksum: a damaged literal byte still
// unpacks to the right size, and only a fresh compression shows it. The
// compressions run on every core.
std::vector<std::string> CheckBodiesRecompress(PackageFile& package);

// All of the above, in that order; the fresh compression only when deep.
std::vector<std::string> VerifyPackage(PackageFile& package, bool deep = false);

}  // namespace keldor
