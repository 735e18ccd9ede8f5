// The key wait's codes: what a terminal's escape sequence and a Windows
// console key event each stand for, as the console key read of the Windows
// C runtime gives them (a lead value, then a second code).
#include "base/key_codes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace keldor {
namespace {

std::optional<std::pair<int, int>> Pair(std::optional<KeyCode> code) {
  if (!code) return std::nullopt;
  return std::make_pair(code->lead, code->second);
}

TEST(KeyCodes, EscapeSequences) {
  struct Case {
    std::string sequence;
    std::optional<std::pair<int, int>> code;
  };
  const Case cases[] = {
      {"[A", {{224, 72}}},    {"[D", {{224, 75}}},    {"OH", {{224, 71}}},  {"[4~", {{224, 79}}},
      {"[3~", {{224, 83}}},   {"OP", {{0, 59}}},      {"[15~", {{0, 63}}},  {"[24~", {{224, 134}}},
      {"[[E", {{0, 63}}},     {"[1;5A", {{224, 72}}},  // Ctrl+Up is Up
      {"[1;2H", {{224, 71}}}, {"[3;5~", {{224, 83}}}, {"[Z", std::nullopt}, {"", std::nullopt},
      {"[99~", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Pair(KeyOfEscapeSequence(c.sequence)), c.code) << c.sequence;
}

TEST(KeyCodes, WindowsScanCodesWithTheKeysHeld) {
  struct Case {
    uint16_t scan_code;
    KeyState state;
    std::optional<std::pair<int, int>> code;
  };
  const Case cases[] = {
      {0x3B, {}, {{0, 59}}},                              // F1
      {0x3B, {true, false, false, false}, {{0, 84}}},     // Shift+F1
      {0x58, {false, true, false, false}, {{0, 138}}},    // Ctrl+F12
      {0x48, {false, false, false, true}, {{224, 72}}},   // the grey Up
      {0x48, {false, false, false, false}, {{0, 72}}},    // Up on the keypad
      {0x48, {false, false, true, true}, {{0, 152}}},     // Alt+Up leads with 0
      {0x4C, {false, false, true, false}, std::nullopt},  // Alt+keypad 5 gives nothing
      {0x1E, {}, std::nullopt},                           // A: a character key
  };
  for (const Case& c : cases) EXPECT_EQ(Pair(KeyOfScanCode(c.scan_code, c.state)), c.code) << c.scan_code;
}

}  // namespace
}  // namespace keldor
