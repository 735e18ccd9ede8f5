/*
 * Copies game files into the package unchanged; a pattern is listed and each name found goes
 * through the single-file reader.
 */
#include "gamedata/plain_files.h"

#include <string>

#include "gamedata/entry_name.h"
#include "gamedata/file_scan.h"

namespace keldor {

void ReadPlainFile(ReaderContext& context, std::string_view path) {
  std::optional<std::vector<uint8_t>> contents = ReadWholeFile(context, path);
  if (!contents) return;
  context.package.AddEntry(EntryNameOf(path), *contents);
}

void ReadFileSet(ReaderContext& context, std::string_view pattern) {
  // The scan yields names without their folder, so it is put back in front before opening.
  const std::string folder(FolderPartOf(pattern));
  FileScan scan(pattern, DiskOf(context));
  while (std::optional<std::string> name = scan.Next()) ReadPlainFile(context, folder + *name);
  WarnLeftOut(context, scan);
  scan.ReportIfFailed(context);
}

}  // namespace keldor
