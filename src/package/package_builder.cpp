#include "package/package_builder.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

#include "package/upper_ascii.h"
#include "platform/messages.h"

namespace keldor {

namespace {

constexpr size_t kInitialIndexCapacity = 4096;

size_t DefaultWorkers() {
  unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? cores : 0;
}

}  // namespace

PackageBuilder::PackageBuilder(Console& console, std::optional<size_t> workers)
    : console_(console), pipeline_(workers.value_or(DefaultWorkers())) {}

bool PackageBuilder::Open(const std::string& output_folder) {
  if (lzo_init() != LZO_E_OK) return false;
  temp_path_ = output_folder + std::string(kTempStoreName);
  temp_store_ = OpenOutputFile(temp_path_);
  if (!temp_store_) return false;
  index_.clear();
  index_.reserve(kInitialIndexCapacity);
  temp_size_ = 0;
  temp_write_failed_ = false;
  return true;
}

void PackageBuilder::AddEntry(std::string_view name, std::span<const uint8_t> data) {
  console_.Write(FormatText(messages::kAddFormat, std::string(name).c_str()));
  if (!temp_store_) return;
  if (index_.size() + pending_.size() >= kMaxEntries) {
    console_.Write(FormatText("  Skip '%s': a package holds at most %zu entries\n", std::string(name).c_str(),
                              kMaxEntries));
    return;
  }
  if (data.size() > std::numeric_limits<uint32_t>::max()) {
    console_.Write(FormatText("  Skip '%s': larger than 4 GiB\n", std::string(name).c_str()));
    return;
  }
  pending_.push_back({std::string(name.substr(0, name.find('\0'))), static_cast<uint32_t>(data.size())});
  pipeline_.Submit(data);
  if (observer_ != nullptr) observer_->EntryRead(data.size());
  while (pipeline_.Full()) StoreOldest();
}

void PackageBuilder::StoreOldest() {
  PendingEntry pending = std::move(pending_.front());
  pending_.pop_front();
  CompressedBody body = pipeline_.TakeOldest();
  if (observer_ != nullptr) observer_->EntryStored(pending.unpacked_size, body ? body->size() : 0);
  if (!body) return;  // the entry is dropped; the next body follows the last one written

  // Offsets are 32-bit in the package; refuse a body that could not be addressed.
  uint64_t end_in_package = temp_size_ + body->size() + kPackageHeaderSize + kPackageEntrySize * kMaxEntries;
  if (end_in_package > std::numeric_limits<uint32_t>::max()) {
    console_.Write(FormatText("  Skip '%s': the package would pass 4 GiB\n", pending.name.c_str()));
    return;
  }

  PackageEntry entry;
  entry.offset = static_cast<uint32_t>(temp_size_);
  entry.packed_size = static_cast<uint32_t>(body->size());
  entry.unpacked_size = pending.unpacked_size;
  entry.tag = kEntryTag;
  if (!temp_store_->Write(*body)) temp_write_failed_ = true;
  temp_size_ += body->size();

  std::memcpy(entry.name.data(), pending.name.data(), std::min(pending.name.size(), kEntryNameLength));
  UpperAscii(std::span<uint8_t>(entry.name));
  index_.push_back(entry);
}

bool PackageBuilder::Finish(const std::string& package_path, PackageHeader& header) {
  if (!temp_store_) return false;
  while (!pipeline_.Empty()) StoreOldest();
  bool temp_ok = temp_store_->Close() && !temp_write_failed_;
  temp_store_.reset();
  if (!temp_ok) {
    // The bodies are incomplete: no package can be made from them.
    RemoveFile(temp_path_);
    return false;
  }

  // A stable sort: entries with equal names keep the order of adding.
  std::stable_sort(index_.begin(), index_.end(), EntryNameLess);
  const uint32_t bodies_start = static_cast<uint32_t>(kPackageHeaderSize + kPackageEntrySize * index_.size());
  for (PackageEntry& entry : index_) entry.offset += bodies_start;

  auto package = OpenOutputFile(package_path);
  if (!package) return false;  // tmp.dat stays, with every body

  header.entry_count = static_cast<int16_t>(index_.size());
  bool ok = package->Write(header.Serialize());
  for (const PackageEntry& entry : index_) ok = package->Write(entry.Serialize()) && ok;
  ok = CopyTempStoreInto(*package) && ok;
  ok = package->Close() && ok;
  RemoveFile(temp_path_);
  if (!ok) RemoveFile(package_path);
  return ok;
}

bool PackageBuilder::CopyTempStoreInto(OutputFile& package) {
  auto temp = OpenNativeInputFile(temp_path_);
  if (!temp || temp->size() != temp_size_) return false;
  std::vector<uint8_t> block(kCopyBlockSize);
  for (uint64_t done = 0; done < temp_size_;) {
    size_t length = static_cast<size_t>(std::min<uint64_t>(kCopyBlockSize, temp_size_ - done));
    std::span<uint8_t> chunk(block.data(), length);
    if (temp->ReadAt(done, chunk) != length || !package.Write(chunk)) return false;
    done += length;
  }
  return true;
}

}  // namespace keldor
