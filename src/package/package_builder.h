// Builds the package: each entry is compressed with LZO1X-999 as it comes,
// its body appended to the temporary store tmp.dat in the output folder; at
// the end header, sorted index and bodies go into the package file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/package_format.h"
#include "platform/console.h"
#include "platform/files.h"

namespace keldor {

inline constexpr std::string_view kTempStoreName = "tmp.dat";
inline constexpr size_t kCopyBlockSize = 1'048'576;
// entry_count is a signed 16-bit field.
inline constexpr size_t kMaxEntries = 32'767;

class PackageBuilder {
 public:
  explicit PackageBuilder(Console& console);

  // Gets LZO ready and creates tmp.dat in the folder (which ends with a
  // separator). False when either fails.
  bool Open(const std::string& output_folder);

  // Prints the "Add" line, compresses the data and appends it as one entry.
  // The builder keeps no reference to name or data.
  void AddEntry(std::string_view name, std::span<const uint8_t> data);

  // Writes the package: the header (its entry_count set here), the index
  // sorted by name, then the bodies. False when the package could not be
  // written whole; no package file is then left behind (when it could not
  // even be created, tmp.dat stays with every body).
  bool Finish(const std::string& package_path, PackageHeader& header);

  const std::vector<PackageEntry>& entries() const { return index_; }

 private:
  bool CopyTempStoreInto(OutputFile& package);

  Console& console_;
  std::optional<OutputFile> temp_store_;
  std::string temp_path_;
  uint64_t temp_size_ = 0;
  bool temp_write_failed_ = false;
  std::vector<uint8_t> compress_buffer_;
  std::vector<uint8_t> work_memory_;
  std::vector<PackageEntry> index_;
};

}  // namespace keldor
