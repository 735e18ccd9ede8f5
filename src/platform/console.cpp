/*
 * Hands console text unchanged to a C stream and flushes after each write, so that a prompt shows
 * before the program waits.
 */
#include "platform/console.h"

#include <cstdio>
#include <memory>

namespace keldor {

void WriteError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

namespace {

class NativeConsole final : public Console {
 public:
  explicit NativeConsole(std::FILE* stream) : stream_(stream) {}
  void Write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fflush(stream_);
  }

 private:
  // Borrowed, not owned: it is stdout or stderr, so no destructor closes it.
  std::FILE* stream_;
};

}  // namespace

std::unique_ptr<Console> MakeNativeOutputConsole() { return std::make_unique<NativeConsole>(stdout); }
std::unique_ptr<Console> MakeNativeErrorConsole() { return std::make_unique<NativeConsole>(stderr); }

}  // namespace keldor
