// The table of files that an interruption deletes, shared by the handling
// of each system. The handler reads it without locks: a slot's path is
// written completely before the slot is marked in use.
#pragma once

#include <cstddef>

namespace keldor::interrupt_slots {

inline constexpr int kCount = 8;
inline constexpr size_t kPathCapacity = 4096;

// The tracked path of the slot, or nullptr; safe inside a signal handler.
const char* PathAt(int slot);

// The line the handler prints, NUL-terminated; safe inside a signal handler.
const char* Line();

// A tracked path that ends with a separator is a folder, removed when it is
// empty once the files are gone.
bool IsFolderPath(const char* path);

// Where the program cannot handle a signal while it works (node, whose one
// thread the program holds), a process beside it is told what is tracked;
// elsewhere these do nothing.
void TellWatcher(const char* path, bool tracked, const char* line);

// Each system's handling: put in place while any cleanup is alive.
void Install();
void Restore();

}  // namespace keldor::interrupt_slots
