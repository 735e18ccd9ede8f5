// The two choices as the system's standard dialogs, and the key wait as a
// raw read of the console.
#include "platform/windows/windows_api.h"
// The dialog and shell headers need the base declarations above.
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "base/key_codes.h"
#include "base/messages.h"
#include "platform/user_interface.h"
#include "platform/windows/system_text.h"

namespace keldor {

namespace {

// The open-file request goes in its old structure size, the one from before
// Windows 2000 added three fields at the end (OPENFILENAME_SIZE_VERSION_400W):
// up to lpTemplateName, 76 bytes in a 32-bit program, 136 in a 64-bit one.
constexpr size_t kOldOpenFileNameSize = offsetof(OPENFILENAMEW, lpTemplateName) + sizeof(LPCWSTR);
static_assert(kOldOpenFileNameSize == (sizeof(void*) == 4 ? 76 : 136));

// Only an existing file can be chosen, also one another program holds open;
// no read-only box.
constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_SHAREAWARE;
static_assert(kOpenFlags == 0x5004);

// Pairs of description and pattern; the list ends with an empty description.
constexpr wchar_t kSettingsFilter[] =
    L"KELDOR-Converter config file (*.kcf)\0*.kcf\0"
    L"All Files (*.*)\0*.*\0";

// Room for a path beyond MAX_PATH: the dialog gives the whole path or none.
constexpr size_t kChosenPathCapacity = 32768;

std::optional<std::string> ShowOpenFileDialog() {
  std::vector<wchar_t> file(kChosenPathCapacity, L'\0');
  const std::wstring title = WideOf(messages::kSettingsDialogTitle);
  OPENFILENAMEW request{};
  request.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  request.hwndOwner = nullptr;
  request.hInstance = nullptr;
  request.lpstrFilter = kSettingsFilter;
  request.lpstrCustomFilter = nullptr;
  request.nFilterIndex = 0;  // the first pair
  request.lpstrFile = file.data();
  request.nMaxFile = static_cast<DWORD>(file.size());
  request.lpstrFileTitle = nullptr;
  request.lpstrInitialDir = L"";
  request.lpstrTitle = title.c_str();
  request.Flags = kOpenFlags;
  request.lpstrDefExt = L"kcf";
  // A cancel and a failure of the dialog are the same to the run.
  if (!GetOpenFileNameW(&request)) return std::nullopt;
  return NativeOf(file.data());
}

std::optional<std::string> ShowFolderDialog() {
  std::array<wchar_t, MAX_PATH> display_name{};
  const std::wstring title = WideOf(messages::kFolderDialogTitle);
  BROWSEINFOW request{};
  request.hwndOwner = nullptr;
  request.pidlRoot = nullptr;  // the tree starts at the desktop
  request.pszDisplayName = display_name.data();
  request.lpszTitle = title.c_str();
  request.ulFlags = 0;
  request.lpfn = nullptr;
  LPITEMIDLIST item = SHBrowseForFolderW(&request);
  if (item == nullptr) return std::nullopt;
  std::array<wchar_t, MAX_PATH> path{};
  BOOL has_path = SHGetPathFromIDListW(item, path.data());
  CoTaskMemFree(item);
  // An item without a file-system path (the printers, the network) is no folder to read.
  if (!has_path) return std::nullopt;
  // One separator is appended even to a drive root that ends in one already.
  return NativeOf(path.data()) + '\\';
}

// The lead value and second code of a key press without a character, or
// none for a key that yields nothing (Shift alone, Caps Lock, the Windows key).
std::optional<KeyCode> ExtendedCode(const KEY_EVENT_RECORD& key) {
  const DWORD state = key.dwControlKeyState;
  return KeyOfScanCode(key.wVirtualScanCode,
                       KeyState{(state & SHIFT_PRESSED) != 0, (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0,
                                (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0, (state & ENHANCED_KEY) != 0});
}

// The console input, opened by name so that a redirected standard input is
// not read, with line input, echo and Ctrl+C handling off while it is held.
class RawConsoleInput {
 public:
  RawConsoleInput()
      : handle_(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr)) {
    if (handle_ == INVALID_HANDLE_VALUE || !GetConsoleMode(handle_, &saved_mode_)) return;
    DWORD raw = saved_mode_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
    ready_ = SetConsoleMode(handle_, raw) != 0;
  }
  ~RawConsoleInput() {
    if (ready_) SetConsoleMode(handle_, saved_mode_);
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  RawConsoleInput(const RawConsoleInput&) = delete;
  RawConsoleInput& operator=(const RawConsoleInput&) = delete;

  bool ready() const { return ready_; }

  // The next key press, or none when the console cannot be read.
  std::optional<KEY_EVENT_RECORD> NextKeyPress() {
    while (true) {
      INPUT_RECORD record;
      DWORD count = 0;
      if (!ReadConsoleInputA(handle_, &record, 1, &count)) return std::nullopt;
      if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
        return record.Event.KeyEvent;
      }
    }
  }

 private:
  HANDLE handle_;
  DWORD saved_mode_ = 0;
  bool ready_ = false;
};

class DialogUserInterface final : public UserInterface {
 public:
  std::optional<std::string> ChooseSettingsFile() override { return ShowOpenFileDialog(); }
  std::optional<std::string> ChooseGameFolder() override { return ShowFolderDialog(); }

  int ReadConsoleKey() override {
    if (std::optional<int> second = pending_.Take()) return *second;
    RawConsoleInput input;
    if (!input.ready()) return -1;
    while (auto key = input.NextKeyPress()) {
      if (unsigned char character = static_cast<unsigned char>(key->uChar.AsciiChar); character != 0) {
        return character;
      }
      if (auto code = ExtendedCode(*key)) return pending_.Hold(*code);
    }
    return -1;
  }

 private:
  PendingKeyCode pending_;
};

}  // namespace

std::unique_ptr<UserInterface> MakeSystemUserInterface() { return std::make_unique<DialogUserInterface>(); }

}  // namespace keldor
