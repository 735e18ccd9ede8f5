// A console that keeps what is written, and a user interface with scripted
// answers, so the whole run can be driven from a test.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/user_interface.h"

namespace keldor::testing {

class StringConsole final : public Console {
 public:
  void Write(std::string_view text) override { text_ += text; }
  const std::string& text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

class ScriptedUserInterface final : public UserInterface {
 public:
  std::optional<std::string> settings_file;
  std::optional<std::string> game_folder;
  std::deque<int> keys;  // read one by one; -1 once they run out
  int settings_asked = 0;
  int folder_asked = 0;

  std::optional<std::string> ChooseSettingsFile() override {
    ++settings_asked;
    return settings_file;
  }
  std::optional<std::string> ChooseGameFolder() override {
    ++folder_asked;
    return game_folder;
  }
  int ReadConsoleKey() override {
    if (keys.empty()) return -1;
    int key = keys.front();
    keys.pop_front();
    return key;
  }
};

}  // namespace keldor::testing
