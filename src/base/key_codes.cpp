#include "base/key_codes.h"

#include <string>

namespace keldor {

namespace {

struct EscapeKey {
  std::string_view sequence;  // what follows the Escape byte
  int lead;
  int second;
};

constexpr EscapeKey kEscapeKeys[] = {
    {"[A", 224, 72},    {"[B", 224, 80},    {"[C", 224, 77},  {"[D", 224, 75},  {"[H", 224, 71},  {"[F", 224, 79},
    {"OH", 224, 71},    {"OF", 224, 79},    {"[1~", 224, 71}, {"[7~", 224, 71}, {"[4~", 224, 79}, {"[8~", 224, 79},
    {"[2~", 224, 82},   {"[3~", 224, 83},   {"[5~", 224, 73}, {"[6~", 224, 81}, {"OP", 0, 59},    {"OQ", 0, 60},
    {"OR", 0, 61},      {"OS", 0, 62},      {"[11~", 0, 59},  {"[12~", 0, 60},  {"[13~", 0, 61},  {"[14~", 0, 62},
    {"[15~", 0, 63},    {"[17~", 0, 64},    {"[18~", 0, 65},  {"[19~", 0, 66},  {"[20~", 0, 67},  {"[21~", 0, 68},
    {"[23~", 224, 133}, {"[24~", 224, 134}, {"[[A", 0, 59},   {"[[B", 0, 60},   {"[[C", 0, 61},   {"[[D", 0, 62},
    {"[[E", 0, 63},
};

// The second codes of the keys without a character, plain and with Shift,
// Ctrl or Alt held, by the key's scan code.
struct ScanKey {
  uint16_t scan_code;
  int plain, shift, ctrl, alt;
};

constexpr ScanKey kScanKeys[] = {
    {0x3B, 59, 84, 94, 104},  {0x3C, 60, 85, 95, 105},    {0x3D, 61, 86, 96, 106},     // F1-F3
    {0x3E, 62, 87, 97, 107},  {0x3F, 63, 88, 98, 108},    {0x40, 64, 89, 99, 109},     // F4-F6
    {0x41, 65, 90, 100, 110}, {0x42, 66, 91, 101, 111},   {0x43, 67, 92, 102, 112},    // F7-F9
    {0x44, 68, 93, 103, 113}, {0x57, 133, 135, 137, 139}, {0x58, 134, 136, 138, 140},  // F10-F12
    {0x47, 71, 71, 119, 151}, {0x48, 72, 72, 141, 152},   {0x49, 73, 73, 132, 153},    // Home, Up, PgUp
    {0x4B, 75, 75, 115, 155}, {0x4C, 76, 76, 143, 0},     {0x4D, 77, 77, 116, 157},    // Left, keypad 5, Right
    {0x4F, 79, 79, 117, 159}, {0x50, 80, 80, 145, 160},   {0x51, 81, 81, 118, 161},    // End, Down, PgDn
    {0x52, 82, 82, 146, 162}, {0x53, 83, 83, 147, 163},                                // Ins, Del
};

}  // namespace

std::optional<KeyCode> KeyOfEscapeSequence(std::string_view after_escape) {
  std::string sequence(after_escape);
  if (size_t semicolon = sequence.find(';'); semicolon != std::string::npos && sequence.size() >= 2) {
    sequence = sequence.substr(0, semicolon) + sequence.back();
    if (sequence == "[1A" || sequence == "[1B" || sequence == "[1C" || sequence == "[1D" || sequence == "[1H" ||
        sequence == "[1F") {
      sequence.erase(1, 1);
    }
  }
  for (const EscapeKey& key : kEscapeKeys) {
    if (key.sequence == sequence) return KeyCode{key.lead, key.second};
  }
  return std::nullopt;
}

std::optional<KeyCode> KeyOfScanCode(uint16_t scan_code, KeyState state) {
  for (const ScanKey& row : kScanKeys) {
    if (row.scan_code != scan_code) continue;
    const int second = state.alt ? row.alt : state.ctrl ? row.ctrl : state.shift ? row.shift : row.plain;
    if (second == 0) return std::nullopt;
    // The grey keys beside the letters lead with 224; function keys, the
    // keypad and every Alt combination lead with 0.
    return KeyCode{state.enhanced && !state.alt ? 224 : 0, second};
  }
  return std::nullopt;
}

}  // namespace keldor
