// The two choices and the key wait on a terminal. Without a window system
// the dialogs become prompts on the controlling terminal (/dev/tty, so they
// work while standard output is redirected); they deliver what the dialogs
// deliver: an existing file's absolute path, or an existing folder's
// absolute path followed by one separator. An empty line, the end of input
// or no terminal at all is a cancel.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>

#include "base/cp932.h"
#include "base/key_codes.h"
#include "base/messages.h"
#include "platform/chosen_paths.h"
#include "platform/posix/locale_posix.h"
#include "platform/user_interface.h"

namespace keldor {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSettingsTitle = messages::kSettingsDialogTitle;
constexpr std::string_view kFolderTitle = messages::kFolderDialogTitle;

class Terminal {
 public:
  Terminal() : fd_(open("/dev/tty", O_RDWR | O_NOCTTY)) {}
  ~Terminal() {
    if (fd_ >= 0) close(fd_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  void Say(std::string_view cp932_text) const {
    std::string text = LocaleIsUtf8() ? Cp932ToUtf8(cp932_text) : std::string(cp932_text);
    ssize_t ignored = write(fd_, text.data(), text.size());
    (void)ignored;
  }

  // One line without its end; none at the end of input.
  std::optional<std::string> ReadLine() const {
    std::string line;
    char c;
    while (true) {
      ssize_t got = read(fd_, &c, 1);
      if (got <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
      if (c == '\n') return line;
      if (c != '\r') line.push_back(c);
    }
  }

 private:
  int fd_;
};

// The terminal's mode while a key is awaited: raw, and put back on every way
// out. A signal that ends the program meanwhile (a kill, a hang-up) would
// leave the terminal raw, with no echo and no line mode, for the shell that
// takes it over; so while it is raw, such a signal first puts the saved mode
// back, then the handling the signal had before is put back and the signal
// raised again, and the program ends as it would have. A signal the caller
// ignores (nohup) stays ignored. One such mode at a time: there is one key wait.
namespace raw_mode {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previous[std::size(kSignals)];
bool installed[std::size(kSignals)];
// Written before the handlers are in place and after they are gone, so the
// handler reads them whole.
int terminal = -1;
termios saved;

// Only tcsetattr(3), sigaction(2) and raise(3), which a handler may call.
extern "C" void RestoreAndResignal(int signal_number) {
  const int saved_errno = errno;
  tcsetattr(terminal, TCSANOW, &saved);
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] != signal_number || !installed[i]) continue;
    sigaction(signal_number, &previous[i], nullptr);
    installed[i] = false;
  }
  // Blocked while this handler runs, so it arrives as soon as the handler returns.
  raise(signal_number);
  errno = saved_errno;
}

}  // namespace raw_mode

class RawMode {
 public:
  // `raw` is put in place at once; ok() is false when it could not be.
  RawMode(int fd, const termios& saved, const termios& raw) : fd_(fd) {
    raw_mode::terminal = fd;
    raw_mode::saved = saved;
    for (size_t i = 0; i < std::size(raw_mode::kSignals); ++i) {
      raw_mode::installed[i] = false;
      struct sigaction current {};
      if (sigaction(raw_mode::kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = raw_mode::RestoreAndResignal;
      sigfillset(&action.sa_mask);
      raw_mode::installed[i] = sigaction(raw_mode::kSignals[i], &action, &raw_mode::previous[i]) == 0;
    }
    ok_ = tcsetattr(fd, TCSANOW, &raw) == 0;
  }
  ~RawMode() {
    tcsetattr(fd_, TCSANOW, &raw_mode::saved);
    for (size_t i = 0; i < std::size(raw_mode::kSignals); ++i) {
      if (raw_mode::installed[i]) sigaction(raw_mode::kSignals[i], &raw_mode::previous[i], nullptr);
      raw_mode::installed[i] = false;
    }
    raw_mode::terminal = -1;
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

  bool ok() const { return ok_; }

 private:
  int fd_;
  bool ok_ = false;
};

std::string Trimmed(std::string text) {
  size_t first = text.find_first_not_of(" \t");
  size_t last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return {};
  text = text.substr(first, last - first + 1);
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
    text = text.substr(1, text.size() - 2);  // a path pasted with quotes around it
  }
  if (text.starts_with("~/")) {
    if (const char* home = std::getenv("HOME")) text = std::string(home) + text.substr(1);
  }
  return text;
}

// Asks until the answer names what `accept` takes, or the person cancels.
template <typename Accept>
std::optional<std::string> Ask(std::string_view title, std::string_view hint, Accept accept) {
  Terminal tty;
  if (!tty.ok()) return std::nullopt;
  while (true) {
    tty.Say(std::string(title) + std::string(hint) + ": ");
    auto line = tty.ReadLine();
    if (!line) {
      tty.Say("\n");
      return std::nullopt;
    }
    std::string typed = Trimmed(*line);
    if (typed.empty()) return std::nullopt;
    if (auto chosen = accept(typed)) return chosen;
    tty.Say("  not found: " + typed + "\n");
  }
}

class TerminalUserInterface final : public UserInterface {
 public:
  std::optional<std::string> ChooseSettingsFile() override {
    return Ask(kSettingsTitle, " (*.kcf)", [](const std::string& typed) -> std::optional<std::string> {
      if (auto path = AbsoluteFilePath(typed)) return path;
      // The dialog adds its default extension to a name typed without one.
      if (!fs::path(typed).has_extension()) return AbsoluteFilePath(typed + ".kcf");
      return std::nullopt;
    });
  }

  std::optional<std::string> ChooseGameFolder() override {
    return Ask(kFolderTitle, "", [](const std::string& typed) { return AbsoluteFolderPath(typed); });
  }

  int ReadConsoleKey() override {
    if (std::optional<int> second = pending_.Take()) return *second;
    Terminal tty;
    if (!tty.ok()) return -1;
    termios saved;
    if (tcgetattr(tty.fd(), &saved) != 0) return -1;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    const RawMode mode(tty.fd(), saved, raw);
    if (!mode.ok()) return -1;
    return ReadKey(tty.fd(), raw);
  }

 private:
  // Bytes that arrive within a tenth of a second belong to the same key.
  static std::string ReadFollowingBytes(int fd, termios raw) {
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 1;
    tcsetattr(fd, TCSANOW, &raw);
    std::string bytes;
    char c;
    while (bytes.size() < 16 && read(fd, &c, 1) == 1) bytes.push_back(c);
    return bytes;
  }

  int ReadKey(int fd, const termios& raw) {
    unsigned char first;
    if (read(fd, &first, 1) != 1) return -1;
    if (first != 0x1B && first < 0xC0) return first;
    std::string rest = ReadFollowingBytes(fd, raw);
    if (first != 0x1B || rest.empty()) return first;  // a lone Escape, or a UTF-8 character's first byte
    const std::optional<KeyCode> key = KeyOfEscapeSequence(rest);
    if (!key) return 0x1B;
    return pending_.Hold(*key);
  }

  PendingKeyCode pending_;
};

}  // namespace

std::unique_ptr<UserInterface> MakeSystemUserInterface() { return std::make_unique<TerminalUserInterface>(); }

}  // namespace keldor
