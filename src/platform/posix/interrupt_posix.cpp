// Interruption on POSIX: SIGINT, SIGTERM and SIGHUP. The handler uses only
// unlink(2), write(2) and _exit(2), which may be called from a handler.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

#include "platform/interrupt_cleanup.h"
#include "platform/interrupt_slots.h"

namespace keldor {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kSignals)];
bool installed[std::size(kSignals)];

extern "C" void DeleteAndExit(int signal_number) {
  // Files first, then the folders they were in (which go only when empty).
  for (int slot = 0; slot < interrupt_slots::kCount; ++slot) {
    const char* path = interrupt_slots::PathAt(slot);
    if (path != nullptr && !interrupt_slots::IsFolderPath(path)) unlink(path);
  }
  for (int slot = 0; slot < interrupt_slots::kCount; ++slot) {
    const char* path = interrupt_slots::PathAt(slot);
    if (path != nullptr && interrupt_slots::IsFolderPath(path)) rmdir(path);
  }
  const char* line = interrupt_slots::Line();
  ssize_t ignored = write(STDOUT_FILENO, line, strlen(line));
  (void)ignored;
  _exit(128 + signal_number);
}

#ifdef __EMSCRIPTEN__
// node_pre.js keeps the watcher; the page has none (and no signals).
EM_JS(void, TellNodeWatcher, (const char* path, int tracked, const char* line), {
  if (typeof keldorTellWatcher == 'function') {
    keldorTellWatcher(UTF8ToString(path), tracked != 0, line ? UTF8ToString(line) : '');
  }
});
#endif

}  // namespace

void interrupt_slots::TellWatcher([[maybe_unused]] const char* path, [[maybe_unused]] bool tracked,
                                  [[maybe_unused]] const char* line) {
#ifdef __EMSCRIPTEN__
  TellNodeWatcher(path, tracked ? 1 : 0, line);
#endif
}

void interrupt_slots::Install() {
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    installed[i] = false;
    struct sigaction current {};
    if (sigaction(kSignals[i], nullptr, &current) != 0) continue;
    // A signal that the caller chose to ignore (nohup) stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = DeleteAndExit;
    sigfillset(&action.sa_mask);
    installed[i] = sigaction(kSignals[i], &action, &previous[i]) == 0;
  }
}

void interrupt_slots::Restore() {
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (installed[i]) sigaction(kSignals[i], &previous[i], nullptr);
    installed[i] = false;
  }
}

}  // namespace keldor
