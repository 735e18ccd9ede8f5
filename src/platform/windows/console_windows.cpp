// Standard output and standard error on Windows. Messages are Shift-JIS
// bytes, and so are names as the program holds them (system_text.h). On a
// console they are converted by our table and written as UTF-16, so the
// Japanese reads right whatever code page the console or the system has;
// into a file or a pipe the Shift-JIS bytes go out unchanged, as they always
// did (a name's character without a Shift-JIS form as "?").
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "base/cp932.h"
#include "platform/console.h"
#include "platform/windows/system_text.h"
#include "platform/windows/windows_api.h"

namespace keldor {

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

class WindowsConsole final : public Console {
 public:
  WindowsConsole(DWORD which, std::FILE* stream)
      : handle_(GetStdHandle(which)), stream_(stream), is_console_(IsConsole(handle_)) {}

  void Write(std::string_view cp932_text) override {
    if (is_console_) {
      WriteCharacters(cp932_text);
    } else {
      WriteBytes(cp932_text);
    }
  }

  void WriteNative(std::string_view native_text) override {
    if (is_console_) {
      WriteCharacters(native_text);
    } else {
      WriteBytes(ShowCarriedCharacters(native_text, '?'));
    }
  }

 private:
  void WriteBytes(std::string_view bytes) {
    errno = 0;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size();
    if ((std::fflush(stream_) != 0 || !whole) && !failure_) failure_ = std::strerror(errno != 0 ? errno : EIO);
  }

  void WriteCharacters(std::string_view text) {
    if (text.empty()) return;
    const std::wstring wide = WideOf(text);
    std::fflush(stream_);  // nothing the C library holds may come after this text
    const wchar_t* next = wide.data();
    size_t left = wide.size();
    while (left > 0) {
      DWORD written = 0;
      if (!WriteConsoleW(handle_, next, static_cast<DWORD>(left), &written, nullptr) || written == 0) {
        if (!failure_) failure_ = "the console takes no more text";
        return;
      }
      next += written;
      left -= written;
    }
  }

  HANDLE handle_;
  std::FILE* stream_;
  bool is_console_;
  std::optional<std::string> failure_;

 public:
  std::optional<std::string> WriteFailure() const override { return failure_; }
};

// Text in the program's own form (paths as typed or as the system gave
// them, messages of the command line): both forms of Write are one here.
class NativeTextConsole final : public Console {
 public:
  NativeTextConsole(DWORD which, std::FILE* stream) : console_(which, stream) {}
  void Write(std::string_view text) override { console_.WriteNative(text); }
  std::optional<std::string> WriteFailure() const override { return console_.WriteFailure(); }

 private:
  WindowsConsole console_;
};

}  // namespace

// The C runtime's text mode would turn every LF of a message into CR LF in a
// file or a pipe. The standard streams are switched to binary before anything
// is written, so that everything written to them, the command line's help
// too, goes out as the same bytes as on other systems.
void SetUpConsole() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

std::unique_ptr<Console> MakeStandardConsole() { return std::make_unique<WindowsConsole>(STD_OUTPUT_HANDLE, stdout); }
std::unique_ptr<Console> MakeStandardErrorConsole() {
  return std::make_unique<WindowsConsole>(STD_ERROR_HANDLE, stderr);
}

std::unique_ptr<Console> MakeNativeOutputConsole() {
  return std::make_unique<NativeTextConsole>(STD_OUTPUT_HANDLE, stdout);
}
std::unique_ptr<Console> MakeNativeErrorConsole() {
  return std::make_unique<NativeTextConsole>(STD_ERROR_HANDLE, stderr);
}

void WriteError(std::string_view text) { WindowsConsole(STD_ERROR_HANDLE, stderr).WriteNative(text); }

bool StandardErrorIsTerminal() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }
bool StandardOutputIsTerminal() { return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }

}  // namespace keldor
