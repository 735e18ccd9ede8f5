// Builds the package: each entry is compressed with LZO1X-999 as it comes,
// its body appended to the temporary store tmp.dat in the output folder; at
// the end header, sorted index and bodies go into the package file.
//
// Nothing is lost and nothing looks complete when it is not: the package is
// written under a temporary name beside it and put in place only once it is
// whole and on the disk, so a previous package stays untouched until then.
// The folder's lock (tmp.lock) keeps a second conversion out of the folder,
// and the temporary files are made new, never written through a name that
// stood there. A run that fails, or is interrupted, deletes its temporary
// files (a file that cannot be deleted is told, with its path); one that is
// killed outright leaves only them, and the next run removes them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/run_events.h"
#include "entries/entry_sink.h"
#include "package/build_observer.h"
#include "package/compression_pipeline.h"
#include "package/package_format.h"
#include "platform/exclusive_file.h"
#include "platform/interrupt_cleanup.h"

namespace keldor {

inline constexpr size_t kCopyBlockSize = 1'048'576;

class PackageBuilder final : public EntrySink {
 public:
  // Compression runs on one worker thread per core besides this one, or on
  // the calling thread when `workers` is 0.
  // Tells `events` what it adds, leaves out and why it stops.
  explicit PackageBuilder(RunEvents& events, std::optional<size_t> workers = std::nullopt,
                          Compressor compressor = CompressLzo1x999);
  // A package not finished is abandoned: its temporary files are deleted.
  ~PackageBuilder();
  PackageBuilder(const PackageBuilder&) = delete;
  PackageBuilder& operator=(const PackageBuilder&) = delete;

  // Gets LZO ready and creates tmp.dat in the folder (which ends with a
  // separator). The failure says why in words, with the system's reason.
  [[nodiscard]] Result<Done> Open(const std::string& output_folder);

  // Tells the entry added, compresses the data and appends it as one entry
  // (the body may reach tmp.dat a little later; the order is kept). The
  // builder keeps no reference to name or data.
  void AddEntry(std::string_view name, std::span<const uint8_t> data) override;

  // Writes the package: the header (its entry_count set here), the index
  // sorted by name, then the bodies. The failure says why, with the
  // system's reason where it gave one, when an entry could not be compressed
  // or the package could not be written whole; the temporary files are then
  // deleted and a package that stood under the name before is left as it was.
  // Gives the header as written. A folder that could not be synced after
  // the package took its name is told as a problem, not a failure.
  [[nodiscard]] Result<PackageHeader> Finish(const std::string& package_path, PackageHeader header);

  // Told of every entry read and stored from now on; none when null.
  void SetObserver(BuildObserver* observer) { observer_ = observer; }
  // For tests: called when the whole package is on the disk under its
  // temporary name, just before it is put in place.
  void SetBeforeReplaceHook(std::function<void()> hook) { before_replace_ = std::move(hook); }
  // For tests: the 4 GiB limit counts tmp.dat as holding this many bytes
  // more than it does, so that the limit is met without writing 4 GiB.
  void SetStoreHeadroomUsedForTests(uint64_t bytes) { store_bytes_assumed_ = bytes; }

  // The index records; complete once Finish has run.
  const std::vector<PackageEntry>& entries() const { return index_; }

 private:
  // An entry's data told apart without keeping it: its size and a hash.
  // Equal keys are only a hint; the bytes are compared before a body is
  // taken again.
  using DataKey = std::pair<uint64_t, uint64_t>;
  struct StoredBody {
    uint64_t offset;  // in tmp.dat
    uint32_t packed_size;
  };
  struct PendingEntry {
    std::string name;
    uint32_t unpacked_size;
    DataKey key;
  };

  // AddEntry after the Add line; may throw std::bad_alloc.
  void Enqueue(std::string_view name, std::span<const uint8_t> data);
  // Stores the oldest compressed body: record and tmp.dat.
  void StoreOldest();
  // Stores the entry with the body of earlier data equal to it, when there
  // is one; false when there is none (the data must be compressed).
  bool StoreAgain(std::string_view name, std::span<const uint8_t> data, const DataKey& key);
  // False, with the Skip line, when a body of that size placed after what
  // tmp.dat holds could not be addressed by the 32-bit offsets.
  bool FitsUnder4GiB(const std::string& name, uint64_t body_size);
  // Appends the body to tmp.dat and records the entry.
  void Record(const std::string& name, uint32_t unpacked_size, std::span<const uint8_t> body, const DataKey& key);
  [[nodiscard]] Result<Done> WritePackage(ExclusiveFile& package, const PackageHeader& header);
  // Marks the run failed with the sentence and the system's reason, when
  // there is one; later entries are skipped.
  void Fail(const std::string& sentence, const std::string& system_reason);
  // Fail, then the temporary files go; the failure as Finish returns it.
  Failure Abandoned(const std::string& sentence, const std::string& system_reason);
  // Deletes the temporary files and ends the run.
  void Abandon();
  // Deletes tmp.dat; one that cannot be deleted is told, with its path.
  void RemoveTempStore();

  // An entry left out whole: the sentence names it.
  void Skip(const std::string& sentence, std::string_view name);

  RunEvents& events_;
  std::optional<FolderLock> folder_lock_;
  std::optional<ExclusiveFile> temp_store_;
  std::optional<ExclusiveFile> partial_package_;
  std::optional<InterruptCleanup> interrupt_cleanup_;
  bool failed_ = false;
  std::string failure_;
  std::function<void()> before_replace_;
  uint64_t store_bytes_assumed_ = 0;
  std::vector<PackageEntry> index_;
  std::deque<PendingEntry> pending_;
  // The least tmp.dat grows by for the entries pending now.
  uint64_t pending_least_bytes_ = 0;
  // The first body of each data met in this run, and the data in the
  // pipeline: a game that names one file or member many times has it
  // compressed once.
  std::map<DataKey, StoredBody> bodies_;
  std::set<DataKey> pending_keys_;
  CompressionPipeline pipeline_;
  BuildObserver* observer_ = nullptr;
};

}  // namespace keldor
