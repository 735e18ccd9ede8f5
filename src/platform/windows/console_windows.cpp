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

// The C runtime's text mode would turn every LF of a message into CR LF in a
// file or a pipe. The standard streams are switched to binary before main
// runs, so that everything written to them, the command line's help too,
// goes out as the same bytes as on other systems.
const bool kStandardStreamsBinary = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::wstring WidenCp932(std::string_view text) {
  int length = MultiByteToWideChar(kCodePage932, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(kCodePage932, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

class WindowsConsole final : public Console {
 public:
  WindowsConsole() : handle_(GetStdHandle(STD_OUTPUT_HANDLE)), is_console_(IsConsole(handle_)) {}

  void Write(std::string_view cp932_text) override {
    if (cp932_text.empty()) return;
    std::wstring wide = is_console_ ? WidenCp932(cp932_text) : std::wstring();
    if (wide.empty()) {
      std::fwrite(cp932_text.data(), 1, cp932_text.size(), stdout);
      std::fflush(stdout);
      return;
    }
    std::fflush(stdout);  // nothing the C library holds may come after this text
    const wchar_t* next = wide.data();
    size_t left = wide.size();
    while (left > 0) {
      DWORD written = 0;
      if (!WriteConsoleW(handle_, next, static_cast<DWORD>(left), &written, nullptr) || written == 0) return;
      next += written;
      left -= written;
    }
  }

 private:
  HANDLE handle_;
  bool is_console_;
};

}  // namespace

std::unique_ptr<Console> MakeStandardConsole() { return std::make_unique<WindowsConsole>(); }

bool StandardErrorIsTerminal() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

}  // namespace keldor
