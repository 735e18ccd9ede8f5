// Standard output on Windows. The messages are CP932 bytes. On a console they
// are written as UTF-16, so the Japanese reads right whatever code page the
// console is set to; into a file or a pipe the bytes go out unchanged.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/windows/windows_api.h"

namespace keldor {

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::wstring Widen(std::string_view text, UINT code_page) {
  int length = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

class WindowsConsole final : public Console {
 public:
  WindowsConsole(DWORD which, std::FILE* stream)
      : handle_(GetStdHandle(which)), stream_(stream), is_console_(IsConsole(handle_)) {}

  void Write(std::string_view cp932_text) override { WriteIn(cp932_text, kCodePage932); }
  // Paths come from the system in its ANSI code page, which need not be 932.
  void WriteNative(std::string_view native_text) override { WriteIn(native_text, CP_ACP); }

 private:
  void WriteIn(std::string_view text, UINT code_page) {
    if (text.empty()) return;
    std::wstring wide = is_console_ ? Widen(text, code_page) : std::wstring();
    if (wide.empty()) {
      std::fwrite(text.data(), 1, text.size(), stream_);
      std::fflush(stream_);
      return;
    }
    std::fflush(stream_);  // nothing the C library holds may come after this text
    const wchar_t* next = wide.data();
    size_t left = wide.size();
    while (left > 0) {
      DWORD written = 0;
      if (!WriteConsoleW(handle_, next, static_cast<DWORD>(left), &written, nullptr) || written == 0) return;
      next += written;
      left -= written;
    }
  }

  HANDLE handle_;
  std::FILE* stream_;
  bool is_console_;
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

bool StandardErrorIsTerminal() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }
bool StandardOutputIsTerminal() { return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }

}  // namespace keldor
