// Code page 932 (Shift-JIS with the NEC and IBM rows, as Windows has it):
// our own table, the same on every system, in both directions. The game's
// data and the handheld know names and texts in these bytes; the system
// knows them as Unicode. Every conversion between the two goes through here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keldor {

// The character of one code: a single byte (0x00-0xFF) or a double-byte code
// (lead byte << 8 | trail byte); none when the code is no character. The
// bytes 0x80, 0xA0 and 0xFD-0xFF have no character in Shift-JIS; like
// Windows, the table gives them U+0080 and U+F8F0-U+F8F3, so that a name
// holding one is still a name on disk and comes back as the same byte.
std::optional<char16_t> Cp932CharacterOf(uint16_t code);

// The code of a character, or none when code page 932 lacks it. Where
// several codes decode to the character, the one Windows' own conversion
// picks; the JIS forms of the characters Microsoft maps elsewhere (U+301C and
// U+FF5E both give 0x8160, U+2016 and U+2225 0x8161, U+2212 and U+FF0D
// 0x817C, ...) encode too. No look-alikes: U+00A5 is no 0x5C.
std::optional<uint16_t> Cp932CodeOf(char32_t code_point);

// Shift-JIS text as UTF-8, for the screen and for names on a POSIX disk. A
// byte that is no character here (the five above, a lead byte without its
// trail, an unassigned code) passes unchanged, so nothing is lost.
std::string Cp932ToUtf8(std::string_view cp932);

// Shift-JIS as UTF-8 that every decoder reads alike, for a file system that
// takes only UTF-8 names: a code without a character (also both bytes of an
// unassigned double-byte code) becomes U+FFFD, never a byte of its own.
std::string Cp932ToWellFormedUtf8(std::string_view cp932);

// UTF-8 as Shift-JIS, or none when the text is no UTF-8 or holds a character
// code page 932 lacks.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// UTF-8 as Shift-JIS for a message that must name such text: a character
// without a Shift-JIS form is written as "<U+XXXX>", a byte that is no UTF-8
// as "<XX>".
std::string Utf8ToCp932Shown(std::string_view utf8);

// Shift-JIS as UTF-16, for the Windows system calls: every code becomes its
// character (the five bytes above included); what is no character becomes
// U+FFFD.
std::u16string Cp932ToUtf16(std::string_view cp932);

// UTF-16 as Shift-JIS, or none when a character lacks a form.
std::optional<std::string> Utf16ToCp932(std::u16string_view utf16);

// Names of a system that speaks UTF-16 (Windows), held in Shift-JIS so that
// the game's rules (the trail byte 0x5C, the character steps) hold for them
// as for the settings' own paths. A character without a Shift-JIS form is
// carried in four double-byte codes that code page 932 leaves unassigned
// (lead 0x85, then three times 0x86, each with a trail byte 0x80-0xBF
// holding six bits), so no name is lost on the way back to the system. Such
// codes never reach a package: a name that carries one has no Shift-JIS form.
std::string Utf16ToCp932Carried(std::u16string_view utf16);
std::u16string Cp932CarriedToUtf16(std::string_view cp932);
// The same into a fixed buffer, without allocating (for an interrupt
// handler): the number of units written, cut where the buffer is full.
size_t Cp932CarriedToUtf16(std::string_view cp932, std::span<char16_t> out);
bool HasCarriedCharacters(std::string_view cp932);
// The text with each carried character written as "<U+XXXX>", or as the
// replacement when one is given.
std::string ShowCarriedCharacters(std::string_view cp932, std::optional<char> replacement = std::nullopt);

// True when the bytes are UTF-8 (ASCII included).
bool IsUtf8(std::string_view bytes);

// UTF-8 and UTF-16, both ways. A byte that is no UTF-8 becomes U+FFFD, and
// so does a lone surrogate.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The name in Shift-JIS when it is UTF-8 with a Shift-JIS form; a name that
// is no UTF-8 is taken as Shift-JIS already and comes back as it is; none
// for UTF-8 with a character code page 932 lacks.
std::optional<std::string> ShiftJisFormOfName(std::string_view name);

}  // namespace keldor
