// Interruption on Windows: the console's Ctrl+C, Ctrl+Break and close
// events. The system runs the handler on a thread of its own while the
// others go on, so it deletes the prepared paths and ends the process at
// once. The files are open with FILE_SHARE_DELETE: deleting one that is
// still open takes effect when the ending process lets go of it.
#include "platform/interrupt_cleanup.h"
#include "platform/interrupt_slots.h"
#include "platform/windows/system_text.h"
#include "platform/windows/windows_api.h"

namespace keldor {

namespace {

BOOL WINAPI DeleteAndExit(DWORD event) {
  UINT code = 0;
  switch (event) {
    case CTRL_C_EVENT:
      code = 130;
      break;
    case CTRL_BREAK_EVENT:
      code = 143;
      break;
    case CTRL_CLOSE_EVENT:
      code = 129;
      break;
    default:
      return FALSE;
  }
  // The system's form of each path is made here, in a buffer of the handler's
  // own: nothing may allocate.
  static wchar_t wide[interrupt_slots::kPathCapacity + 8];
  // Files first, then the folders they were in (which go only when empty).
  for (int pass = 0; pass < 2; ++pass) {
    for (int slot = 0; slot < interrupt_slots::kCount; ++slot) {
      const char* path = interrupt_slots::PathAt(slot);
      if (path == nullptr || interrupt_slots::IsFolderPath(path) != (pass == 1)) continue;
      SystemPathInto(path, wide, std::size(wide));
      if (pass == 0) {
        DeleteFileW(wide);
      } else {
        RemoveDirectoryW(wide);
      }
    }
  }
  DWORD written = 0;
  const char* line = interrupt_slots::Line();
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(lstrlenA(line)), &written, nullptr);
  TerminateProcess(GetCurrentProcess(), code);
  return TRUE;
}

}  // namespace

void interrupt_slots::TellWatcher(const char*, bool, const char*) {}

void interrupt_slots::Install() { SetConsoleCtrlHandler(DeleteAndExit, TRUE); }

void interrupt_slots::Restore() { SetConsoleCtrlHandler(DeleteAndExit, FALSE); }

}  // namespace keldor
