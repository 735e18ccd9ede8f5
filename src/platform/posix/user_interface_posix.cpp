// The two choices and the key wait on a terminal. Without a window system
// the dialogs become prompts on the controlling terminal (/dev/tty, so they
// work while standard output is redirected); they deliver what the dialogs
// deliver: an existing file's absolute path, or an existing folder's
// absolute path followed by one separator. An empty line, the end of input
// or no terminal at all is a cancel.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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
    if (tcsetattr(tty.fd(), TCSANOW, &raw) != 0) return -1;
    int key = ReadKey(tty.fd(), raw);
    tcsetattr(tty.fd(), TCSANOW, &saved);
    return key;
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
