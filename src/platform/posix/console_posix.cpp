#include <langinfo.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "base/cp932.h"
#include "platform/console.h"
#include "platform/posix/locale_posix.h"

namespace keldor {

namespace {

// Set once by SetUpConsole, before anything is written or any thread starts.
bool locale_is_utf8 = false;

}  // namespace

void SetUpConsole() {
  // A reader that goes away (`| head`) must not kill a run midway, which
  // would leave its temporary files: the write fails and the run says so.
  signal(SIGPIPE, SIG_IGN);
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  locale_is_utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

bool LocaleIsUtf8() { return locale_is_utf8; }

namespace {

// Writes and flushes; the system's reason when not all of it went out.
std::optional<std::string> WriteOut(std::FILE* stream, std::string_view bytes) {
  errno = 0;
  const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  if (std::fflush(stream) == 0 && whole) return std::nullopt;
  return std::strerror(errno != 0 ? errno : EIO);
}

class StandardConsole final : public Console {
 public:
  explicit StandardConsole(std::FILE* stream) : stream_(stream), convert_(LocaleIsUtf8()) {}

  void Write(std::string_view cp932_text) override {
    std::string converted;
    std::string_view out = cp932_text;
    if (convert_) {
      converted = Cp932ToUtf8(cp932_text);
      out = converted;
    }
    WriteNative(out);
  }

  void WriteNative(std::string_view native_text) override {
    std::optional<std::string> failed = WriteOut(stream_, native_text);
    if (failed && !failure_) failure_ = std::move(failed);
  }
  std::optional<std::string> WriteFailure() const override { return failure_; }

 private:
  std::FILE* stream_;
  bool convert_;
  std::optional<std::string> failure_;
};

// Text already in the system's form: the bytes go out unchanged.
class NativeConsole final : public Console {
 public:
  explicit NativeConsole(std::FILE* stream) : stream_(stream) {}
  void Write(std::string_view text) override {
    std::optional<std::string> failed = WriteOut(stream_, text);
    if (failed && !failure_) failure_ = std::move(failed);
  }
  std::optional<std::string> WriteFailure() const override { return failure_; }

 private:
  std::FILE* stream_;
  std::optional<std::string> failure_;
};

}  // namespace

void WriteError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::unique_ptr<Console> MakeNativeOutputConsole() { return std::make_unique<NativeConsole>(stdout); }
std::unique_ptr<Console> MakeNativeErrorConsole() { return std::make_unique<NativeConsole>(stderr); }

std::unique_ptr<Console> MakeStandardConsole() { return std::make_unique<StandardConsole>(stdout); }
std::unique_ptr<Console> MakeStandardErrorConsole() { return std::make_unique<StandardConsole>(stderr); }

#ifdef __EMSCRIPTEN__
// The WebAssembly runtime gives its standard streams the form of a terminal
// wherever they go: node is asked where they really go, and a page has no
// terminal.
EM_JS(int, keldor_node_isatty, (int fd), { return typeof process == "object" && require("tty").isatty(fd) ? 1 : 0; });
bool StandardErrorIsTerminal() { return keldor_node_isatty(STDERR_FILENO) == 1; }
bool StandardOutputIsTerminal() { return keldor_node_isatty(STDOUT_FILENO) == 1; }
#else
bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
#endif

}  // namespace keldor
