#include "package/package_builder.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <thread>

#include "base/text_format.h"
#include "platform/file_handles.h"
#include "platform/folders.h"

namespace keldor {

namespace {

constexpr size_t kInitialIndexCapacity = 4096;

// Why a temporary file is refused when an interruption could not delete it.
constexpr char kUntrackable[] = "an interruption could not delete it (a path too long, or too many temporary files)";

// LZO1X stores a long run of equal bytes in about one byte per 255, and
// ends every stream with 3 bytes: no body of n bytes of data is smaller.
uint64_t LeastBodySize(uint64_t data_size) { return 3 + data_size / 256; }

// FNV-1a, 64 bits: a fingerprint to find equal data by, not a proof.
uint64_t Fingerprint(std::span<const uint8_t> data) {
  uint64_t hash = 0xCBF29CE484222325u;
  for (uint8_t byte : data) hash = (hash ^ byte) * 0x100000001B3u;
  return hash;
}

size_t DefaultWorkers() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? cores : 0;
}

}  // namespace

PackageBuilder::PackageBuilder(RunEvents& events, std::optional<size_t> workers, Compressor compressor)
    : events_(events), pipeline_(workers.value_or(DefaultWorkers()), std::move(compressor)) {}

PackageBuilder::~PackageBuilder() { Abandon(); }

Result<Done> PackageBuilder::Open(const std::string& output_folder) {
  if (lzo_init() != LZO_E_OK) return Failure{"the LZO library cannot be started"};
  Result<FolderLock> locked = FolderLock::Take(output_folder + std::string(kFolderLockName));
  if (locked.kind() == ErrorKind::kHeldElsewhere) {
    return Failure{"Another conversion is writing into this output folder; try again when it has finished",
                   ErrorKind::kHeldElsewhere};
  }
  if (!locked) {
    return Failure{std::string(kFolderLockName) + " cannot be made in '" + output_folder + "': " + locked.error()};
  }
  folder_lock_ = std::move(*locked);
  interrupt_cleanup_.emplace();
  if (!interrupt_cleanup_->Track(folder_lock_->path())) {
    Abandon();
    return Failure{std::string(kFolderLockName) + " cannot be made in '" + output_folder + "': " + kUntrackable};
  }
  // Tracked before it is made, so that no moment of the run has it on disk
  // unknown to an interruption; the folder's lock makes the name ours.
  const std::string temp_path = output_folder + std::string(kTempStoreName);
  if (!interrupt_cleanup_->Track(temp_path)) {
    // An interruption would say the temporary files are deleted and leave this one.
    Abandon();
    return Failure{std::string(kTempStoreName) + " cannot be made in '" + output_folder + "': " + kUntrackable};
  }
  Result<ExclusiveFile> opened = ExclusiveFile::Create(temp_path);
  if (!opened) {
    Abandon();
    return Failure{std::string(kTempStoreName) + " cannot be made in '" + output_folder + "': " + opened.error()};
  }
  temp_store_ = std::move(*opened);
  index_.clear();
  index_.reserve(kInitialIndexCapacity);
  failed_ = false;
  return Done{};
}

void PackageBuilder::Skip(const std::string& sentence, std::string_view name) {
  events_.Report({ProblemKind::kEntrySkipped, sentence, {}, std::string(name), {}});
}

void PackageBuilder::AddEntry(std::string_view name, std::span<const uint8_t> data) {
  events_.EntryAdded(name);
  if (!temp_store_ || failed_) return;
  try {
    Enqueue(name, data);
  } catch (const std::bad_alloc&) {
    Fail(FormatText("Could not add '%s': out of memory", std::string(name).c_str()), {});
  }
}

void PackageBuilder::Enqueue(std::string_view name, std::span<const uint8_t> data) {
  if (index_.size() + pending_.size() >= kMaxEntries) {
    events_.EntryOverCap(name, kMaxEntries);
    return;
  }
  if (data.size() > std::numeric_limits<uint32_t>::max()) {
    Skip(FormatText("Skip '%s': larger than 4 GiB", std::string(name).c_str()), name);
    return;
  }
  const std::string stored_name(name.substr(0, name.find('\0')));
  // What cannot fit in any case is not compressed first: once a package
  // nears 4 GiB, every further entry would cost LZO1X-999's time for nothing.
  if (!FitsUnder4GiB(stored_name, pending_least_bytes_ + LeastBodySize(data.size()))) return;
  const DataKey key{data.size(), Fingerprint(data)};
  if (StoreAgain(name, data, key) || failed_) return;
  while (!failed_ && !pipeline_.QueueRoomFor(data.size())) StoreOldest();
  if (failed_) return;
  pending_.push_back({stored_name, static_cast<uint32_t>(data.size()), key});
  if (!pipeline_.Submit(data)) {
    pending_.pop_back();
    Fail(FormatText("Could not compress '%s': out of memory", std::string(name).c_str()), {});
    return;
  }
  pending_least_bytes_ += LeastBodySize(data.size());
  pending_keys_.insert(key);
  if (observer_ != nullptr) observer_->EntryRead(data.size());
  while (!failed_ && pipeline_.Full()) StoreOldest();
}

bool PackageBuilder::StoreAgain(std::string_view name, std::span<const uint8_t> data, const DataKey& key) {
  if (!bodies_.contains(key) && !pending_keys_.contains(key)) return false;
  // The body goes behind every entry added before this one.
  while (!failed_ && !pipeline_.Empty()) StoreOldest();
  const auto found = bodies_.find(key);
  if (failed_ || found == bodies_.end()) return false;
  std::vector<uint8_t> body(found->second.packed_size);
  std::vector<uint8_t> unpacked(data.size());
  lzo_uint unpacked_size = unpacked.size();
  if (!temp_store_->ReadAt(found->second.offset, body) ||
      lzo1x_decompress_safe(body.data(), body.size(), unpacked.data(), &unpacked_size, nullptr) != LZO_E_OK ||
      unpacked_size != data.size() || !std::equal(unpacked.begin(), unpacked.end(), data.begin())) {
    return false;  // other data of the same fingerprint, or a store that cannot be read back
  }
  if (observer_ != nullptr) observer_->EntryRead(data.size());
  const std::string stored_name(name.substr(0, name.find('\0')));
  if (observer_ != nullptr) observer_->EntryStored(data.size(), body.size());
  if (FitsUnder4GiB(stored_name, body.size())) Record(stored_name, static_cast<uint32_t>(data.size()), body, key);
  return true;
}

bool PackageBuilder::FitsUnder4GiB(const std::string& name, uint64_t body_size) {
  // Offsets are 32-bit in the package; refuse a body that could not be addressed.
  const uint64_t end_in_package =
      store_bytes_assumed_ + temp_store_->size() + body_size + kPackageHeaderSize + kPackageEntrySize * kMaxEntries;
  if (end_in_package <= std::numeric_limits<uint32_t>::max()) return true;
  Skip(FormatText("Skip '%s': the package would pass 4 GiB", name.c_str()), name);
  return false;
}

void PackageBuilder::Record(const std::string& name, uint32_t unpacked_size, std::span<const uint8_t> body,
                            const DataKey& key) {
  PackageEntry entry;
  entry.offset = static_cast<uint32_t>(temp_store_->size());
  entry.packed_size = static_cast<uint32_t>(body.size());
  entry.unpacked_size = unpacked_size;
  entry.tag = kEntryTag;
  if (Result<Done> appended = temp_store_->Append(body); !appended) {
    Fail("Could not write the temporary store tmp.dat: the disk is full or failed", appended.error());
    return;
  }
  bodies_.try_emplace(key, StoredBody{entry.offset, entry.packed_size});
  const std::string stored_name = StoredEntryName(name);
  std::memcpy(entry.name.data(), stored_name.data(), stored_name.size());
  index_.push_back(entry);
}

void PackageBuilder::Fail(const std::string& sentence, const std::string& system_reason) {
  if (failed_) return;
  failed_ = true;
  events_.BuildStopped(sentence);
  // The sentence as the events tell it; the reason adds the system's words.
  failure_ = sentence;
  if (!system_reason.empty()) failure_ += " (" + system_reason + ")";
}

Failure PackageBuilder::Abandoned(const std::string& sentence, const std::string& system_reason) {
  Fail(sentence, system_reason);
  Abandon();
  return Failure{failure_};
}

void PackageBuilder::StoreOldest() {
  PendingEntry pending = std::move(pending_.front());
  pending_.pop_front();
  pending_least_bytes_ -= LeastBodySize(pending.unpacked_size);
  pending_keys_.erase(pending.key);
  CompressedBody body = pipeline_.TakeOldest();
  if (failed_) return;
  if (observer_ != nullptr) observer_->EntryStored(pending.unpacked_size, body ? body->size() : 0);
  if (!body) {
    Fail(FormatText("Could not compress '%s': %s", pending.name.c_str(), body.error().c_str()), {});
    return;
  }
  if (!FitsUnder4GiB(pending.name, body->size())) return;
  Record(pending.name, pending.unpacked_size, *body, pending.key);
}

Result<PackageHeader> PackageBuilder::Finish(const std::string& package_path, PackageHeader header) try {
  if (!temp_store_) return Failure{"the package was never opened"};
  while (!pipeline_.Empty()) StoreOldest();
  if (failed_) {
    Abandon();
    return Failure{failure_};
  }

  // A stable sort: entries with equal names keep the order of adding.
  std::stable_sort(index_.begin(), index_.end(), EntryNameLess);
  const uint32_t bodies_start = static_cast<uint32_t>(kPackageHeaderSize + kPackageEntrySize * index_.size());
  for (PackageEntry& entry : index_) entry.offset += bodies_start;
  header.entry_count = static_cast<int16_t>(index_.size());

  if (package_path == folder_lock_->path()) {
    return Abandoned(
        "Could not create the package file",
        std::string(kFolderLockName) + " is the name of the output folder's lock; choose another FILENAME");
  }
  const std::string partial_path = package_path + std::string(kPartialPackageSuffix);
  if (!interrupt_cleanup_->Track(partial_path)) return Abandoned("Could not create the package file", kUntrackable);
  Result<ExclusiveFile> opened = ExclusiveFile::Create(partial_path);
  if (!opened) {
    interrupt_cleanup_->Forget(partial_path);
    return Abandoned("Could not create the package file", opened.error());
  }
  partial_package_ = std::move(*opened);
  if (Result<Done> written = WritePackage(*partial_package_, header); !written) {
    return Abandoned("Could not write the package: the disk is full or failed", written.error());
  }
  if (before_replace_) before_replace_();

  // A package named like the temporary store replaces it: let go of it first.
  if (package_path == temp_store_->path()) RemoveTempStore();
  Result<Replaced> replaced = ReplaceFileDurably(partial_path, package_path);
  if (!replaced) return Abandoned("Could not put the package in place under its name", replaced.error());
  partial_package_.reset();
  interrupt_cleanup_->Forget(partial_path);
  RemoveTempStore();
  folder_lock_.reset();
  interrupt_cleanup_.reset();
  if (replaced->folder_not_synced) {
    // The package is whole under its name; only a crash before the system
    // writes the folder could still show the old one.
    events_.Report({ProblemKind::kFolderNotSynced,
                    "the package is in place, but its folder could not be put on the disk (" +
                        *replaced->folder_not_synced + "): a crash soon after may lose it",
                    package_path,
                    {},
                    {}});
  }
  return header;
} catch (const std::bad_alloc&) {
  return Abandoned("Could not write the package: out of memory", {});
}

// The header, the index and the bodies copied from tmp.dat, on the disk.
Result<Done> PackageBuilder::WritePackage(ExclusiveFile& package, const PackageHeader& header) {
  std::vector<uint8_t> head;
  head.reserve(kPackageHeaderSize + kPackageEntrySize * index_.size());
  auto header_bytes = header.Serialize();
  head.insert(head.end(), header_bytes.begin(), header_bytes.end());
  for (const PackageEntry& entry : index_) {
    auto record = entry.Serialize();
    head.insert(head.end(), record.begin(), record.end());
  }
  if (Result<Done> appended = package.Append(head); !appended) return appended;

  const uint64_t temp_size = temp_store_->size();
  std::vector<uint8_t> block(kCopyBlockSize);
  for (uint64_t done = 0; done < temp_size;) {
    size_t length = static_cast<size_t>(std::min<uint64_t>(kCopyBlockSize, temp_size - done));
    std::span<uint8_t> chunk(block.data(), length);
    if (Result<Done> read = temp_store_->ReadAt(done, chunk); !read) return Failure{"tmp.dat: " + read.error()};
    if (Result<Done> appended = package.Append(chunk); !appended) return appended;
    done += length;
  }
  if (Result<Done> flushed = package.FlushToDisk(); !flushed) return flushed;
  return package.Close();
}

void PackageBuilder::RemoveTempStore() {
  if (!temp_store_) return;
  if (Result<Done> removed = temp_store_->Remove(); !removed) {
    events_.Report({ProblemKind::kTemporaryFileLeft,
                    "the temporary store cannot be deleted (" + removed.error() + "): delete it by hand",
                    temp_store_->path(),
                    {},
                    {}});
  }
  temp_store_.reset();
}

void PackageBuilder::Abandon() {
  if (partial_package_) {
    // Only a file this run created (and still holds or has just closed) is deleted.
    std::string path = partial_package_->path();
    partial_package_.reset();
    if (!RemoveFile(path) && PathTaken(path)) {
      events_.Report({ProblemKind::kTemporaryFileLeft,
                      "the package not finished cannot be deleted: delete it by hand",
                      path,
                      {},
                      {}});
    }
  }
  RemoveTempStore();
  folder_lock_.reset();
  interrupt_cleanup_.reset();
}

}  // namespace keldor
