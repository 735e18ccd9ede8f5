/*
 * Keeps the paths to delete on an interruption in a fixed static table, which a signal handler can
 * read without allocating. Track copies a path into a free slot and then raises its flag; PathAt
 * gives the handler only slots whose flag is up. Each object remembers the slots it took, while
 * the table, the printed line and the count of live objects are shared.
 */
#include "platform/interrupt_cleanup.h"

#include <atomic>
#include <cstring>
#include <string>

#include "platform/interrupt_slots.h"

namespace keldor {

namespace {

struct Slot {
  char path[interrupt_slots::kPathCapacity];
  std::atomic<int> in_use;  // lock-free, so the handler may read it
};

Slot slots[interrupt_slots::kCount];
int live_cleanups = 0;
std::atomic<const char*> interrupted_line{kInterruptedLine};

}  // namespace

const char* interrupt_slots::PathAt(int slot) {
  return slots[slot].in_use.load(std::memory_order_acquire) != 0 ? slots[slot].path : nullptr;
}

bool interrupt_slots::IsFolderPath(const char* path) {
  const size_t length = std::strlen(path);
  return length > 0 && (path[length - 1] == '/' || path[length - 1] == '\\');
}

const char* interrupt_slots::Line() { return interrupted_line.load(std::memory_order_acquire); }

InterruptCleanup::InterruptCleanup(const char* line) {
  // Only the step from 0 to 1 stores the line and installs the handling; a later object's line is
  // ignored.
  if (live_cleanups++ != 0) return;
  // Set before the handling is in place, so the handler never sees another.
  interrupted_line.store(line, std::memory_order_release);
  interrupt_slots::Install();
}

InterruptCleanup::~InterruptCleanup() {
  for (int slot : slots_) {
    interrupt_slots::TellWatcher(slots[slot].path, false, nullptr);
    slots[slot].in_use.store(0, std::memory_order_release);
  }
  if (--live_cleanups == 0) interrupt_slots::Restore();
}

bool InterruptCleanup::Track(const std::string& path) {
  // The closing NUL needs a byte too: of 4096 bytes, a path may fill 4095.
  if (path.size() >= interrupt_slots::kPathCapacity) return false;
  for (int i = 0; i < interrupt_slots::kCount; ++i) {
    if (slots[i].in_use.load(std::memory_order_acquire) != 0) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    // The handler must never see the flag before the whole path.
    slots[i].in_use.store(1, std::memory_order_release);
    slots_.push_back(i);
    interrupt_slots::TellWatcher(slots[i].path, true, interrupt_slots::Line());
    return true;
  }
  return false;
}

void InterruptCleanup::Forget(const std::string& path) {
  // Only this object's slots are searched, and one match is dropped: a path tracked twice stays
  // tracked once.
  for (auto it = slots_.begin(); it != slots_.end(); ++it) {
    if (path != slots[*it].path) continue;
    interrupt_slots::TellWatcher(slots[*it].path, false, nullptr);
    slots[*it].in_use.store(0, std::memory_order_release);
    slots_.erase(it);
    return;
  }
}

}  // namespace keldor
