// Builds the package: each entry is compressed with LZO1X-999 as it comes,
// its body appended to the temporary store tmp.dat in the output folder; at
// the end header, sorted index and bodies go into the package file.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/build_observer.h"
#include "package/compression_pipeline.h"
#include "package/entry_sink.h"
#include "package/package_format.h"
#include "platform/console.h"
#include "platform/files.h"

namespace keldor {

inline constexpr std::string_view kTempStoreName = "tmp.dat";
inline constexpr size_t kCopyBlockSize = 1'048'576;
// entry_count is a signed 16-bit field.
inline constexpr size_t kMaxEntries = 32'767;

class PackageBuilder final : public EntrySink {
 public:
  // Compression runs on one worker thread per core besides this one, or on
  // the calling thread when `workers` is 0.
  explicit PackageBuilder(Console& console, std::optional<size_t> workers = std::nullopt);

  // Gets LZO ready and creates tmp.dat in the folder (which ends with a
  // separator). False when either fails.
  bool Open(const std::string& output_folder);

  // Prints the "Add" line, compresses the data and appends it as one entry
  // (the body may reach tmp.dat a little later; the order is kept). The
  // builder keeps no reference to name or data.
  void AddEntry(std::string_view name, std::span<const uint8_t> data) override;

  // Writes the package: the header (its entry_count set here), the index
  // sorted by name, then the bodies. False when the package could not be
  // written whole; no package file is then left behind (when it could not
  // even be created, tmp.dat stays with every body).
  bool Finish(const std::string& package_path, PackageHeader& header);

  // Told of every entry read and stored from now on; none when null.
  void SetObserver(BuildObserver* observer) { observer_ = observer; }

  // The index records; complete once Finish has run.
  const std::vector<PackageEntry>& entries() const { return index_; }

 private:
  struct PendingEntry {
    std::string name;
    uint32_t unpacked_size;
  };

  // Stores the oldest compressed body: record and tmp.dat.
  void StoreOldest();
  bool CopyTempStoreInto(OutputFile& package);

  Console& console_;
  std::optional<OutputFile> temp_store_;
  std::string temp_path_;
  uint64_t temp_size_ = 0;
  bool temp_write_failed_ = false;
  std::vector<PackageEntry> index_;
  std::deque<PendingEntry> pending_;
  CompressionPipeline pipeline_;
  BuildObserver* observer_ = nullptr;
};

}  // namespace keldor
