/*
 * Ties the text of each item kind to the function that reads such an item. FindKind and KindNames
 * both work from the rows MakeKindTable builds, so a message lists just the kinds a lookup
 * accepts.
 */
#include "convert/kind_table.h"

#include "gamedata/cgm_data.h"
#include "gamedata/pacl_archive.h"
#include "gamedata/plain_files.h"
#include "image/picture_items.h"

namespace keldor {

std::vector<KindRow> MakeKindTable(ReaderContext& context, const ConversionSettings& settings,
                                   std::set<std::string>* pictures_seen) {
  // The picture readers choose each picture's mode by these names.
  const PictureModeNames names{settings.GRDAT, settings.COLKEY, pictures_seen};
  std::vector<KindRow> rows;
  rows.push_back({"NORM", [&context](std::string_view path) { ReadPlainFile(context, path); }});
  rows.push_back({"NORD", [&context](std::string_view path) { ReadFileSet(context, path); }});
  rows.push_back({"PACL", [&context](std::string_view path) { ReadPaclArchive(context, path); }});
  // The context is held by reference and must outlive the rows; names is a local, so it is
  // captured by value.
  rows.push_back({"PDTD", [&context, names](std::string_view path) { ReadPdtFolder(context, path, names); }});
  rows.push_back({"PDTF", [&context, names](std::string_view path) { ReadPdtArchive(context, path, names); }});
  rows.push_back({"CGMF", [&context](std::string_view path) { ReadCgmData(context, path); }});
  return rows;
}

const KindRow* FindKind(const std::vector<KindRow>& rows, std::string_view kind) {
  for (const KindRow& row : rows) {
    // Points into the caller's vector: valid only while that lives and is not reallocated.
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

std::string KindNames(const std::vector<KindRow>& rows) {
  std::string names;
  for (size_t i = 0; i < rows.size(); ++i) {
    // With rows A, B and C, i = 1 adds a comma and i = 2, the last, adds " or ": "A, B or C".
    if (i > 0) names += i + 1 == rows.size() ? " or " : ", ";
    names += rows[i].kind;
  }
  return names;
}

}  // namespace keldor
