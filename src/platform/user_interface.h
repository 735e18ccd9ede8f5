// The questions a run asks the person at the machine: two choices and a key.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/key_codes.h"

namespace keldor {

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // The absolute path of an existing settings file, or none when cancelled.
  virtual std::optional<std::string> ChooseSettingsFile() = 0;

  // The absolute path of an existing folder followed by one separator, or none
  // when cancelled or when the choice has no file-system path.
  virtual std::optional<std::string> ChooseGameFolder() = 0;

  // One key press: a character's code (1 to 255); for a key without a
  // character the lead value 0 or 224, and on the next call its second code;
  // -1 when there is no console to read.
  virtual int ReadConsoleKey() = 0;
};

// How a system's form hands out a key without a character, one code a call
// as ReadConsoleKey promises: its lead value now, its second code next.
class PendingKeyCode {
 public:
  int Hold(KeyCode key) {
    second_ = key.second;
    return key.lead;
  }
  // The second code of the last key held, once.
  std::optional<int> Take() { return std::exchange(second_, std::nullopt); }

 private:
  std::optional<int> second_;
};

// The operating system's own form: dialogs on Windows, prompts on the
// controlling terminal elsewhere.
std::unique_ptr<UserInterface> MakeSystemUserInterface();

}  // namespace keldor
