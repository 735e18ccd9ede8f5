#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

namespace keldor {

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    text.assign(buffer.data(), static_cast<size_t>(length));
  }
  va_end(again);
  return text;
}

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
  std::FILE* stream_;
};

}  // namespace

std::unique_ptr<Console> MakeNativeOutputConsole() { return std::make_unique<NativeConsole>(stdout); }
std::unique_ptr<Console> MakeNativeErrorConsole() { return std::make_unique<NativeConsole>(stderr); }

}  // namespace keldor
