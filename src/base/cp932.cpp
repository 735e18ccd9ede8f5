/*
 * Converts text between code page 932, UTF-8 and UTF-16 by stepping through it one character at a
 * time, with a Unicode code point as the middle form. Decoding computes the regular ranges and
 * looks the rest up in the included rows; encoding reads one table that is made by running the
 * decoder backwards on first use and then shared. The conversions differ mainly in what they do
 * with a character that has no counterpart: keep the byte, put U+FFFD, spell it out, give up, or
 * carry it in four unassigned double-byte codes that can be turned back.
 */
#include "base/cp932.h"

#include <array>
#include <memory>

#include "base/shift_jis.h"

namespace keldor {

namespace {

#include "base/cp932_table.inc"

// Trail bytes run from 0x40 to 0x7E and from 0x80 to 0xFC, 63 and 125 of them; 0x7F is left out.
constexpr size_t kTrailCount = 188;
constexpr char16_t kReplacement = 0xFFFD;

// The single bytes that Windows gives a private character although Shift-JIS
// has none for them.
struct SingleByteForm {
  unsigned char byte;
  char16_t code_point;
};
constexpr SingleByteForm kWindowsSingleBytes[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};

// The user-defined rows run straight onto the private use area.
constexpr unsigned char kFirstUserDefinedLead = 0xF0;
constexpr unsigned char kLastUserDefinedLead = 0xF9;
// Ten lead bytes of 188 characters each fill U+E000 to U+E757.
constexpr char16_t kFirstUserDefined = 0xE000;

// Closes the gap at 0x7F, so 0x7E gives 62 and 0x80 gives 63. The trail byte must have been
// checked before: 0x7F would share index 63 with 0x80, and a byte below 0x40 would wrap to a huge
// index.
constexpr size_t TrailIndex(unsigned char trail) { return trail < 0x80 ? trail - 0x40u : trail - 0x41u; }
constexpr unsigned char TrailAt(size_t index) {
  return static_cast<unsigned char>(index < 0x3F ? index + 0x40 : index + 0x41);
}

// Null means that the lead byte has no row, which the decoder reports as no character.
const Cp932Row* RowOf(unsigned char lead) {
  for (const Cp932Row& row : kRows) {
    if (row.lead == lead) return &row;
  }
  return nullptr;
}

// Where several codes decode to one character, Windows encodes it with the
// first of these: the JIS rows, NEC row 13, the IBM extensions, and the
// NEC-selected IBM extensions last.
int Preference(unsigned char lead) {
  // The number is the pass of MakeEncodeTable in which the row is entered, and a lower pass wins:
  // a character found under both 0xED and 0xFA is encoded with 0xFA.
  if (lead == 0x87) return 1;
  if (lead >= 0xFA) return 2;
  if (lead == 0xED || lead == 0xEE) return 3;
  return 0;
}

// Every character of the BMP to its code; 0 where there is none (U+0000 is
// the one character whose code is 0).
using EncodeTable = std::array<uint16_t, 0x10000>;

// Inverts the decoder. The order of the steps is the order of priority, because an entry once set
// is never replaced: single bytes, the rows by preference, the user-defined rows, then the extra
// forms.
std::unique_ptr<EncodeTable> MakeEncodeTable() {
  auto table = std::make_unique<EncodeTable>();
  table->fill(0);
  auto set = [&](char16_t code_point, uint16_t code) {
    if ((*table)[code_point] == 0) (*table)[code_point] = code;
  };
  // Starts at 1 because code 0 marks an empty entry; Cp932CodeOf answers U+0000 by itself.
  for (unsigned byte = 1; byte < 0x100; ++byte) {
    if (auto character = Cp932CharacterOf(static_cast<uint16_t>(byte))) set(*character, static_cast<uint16_t>(byte));
  }
  for (int preference = 0; preference <= 3; ++preference) {
    for (const Cp932Row& row : kRows) {
      if (Preference(row.lead) != preference) continue;
      for (size_t i = 0; i < kTrailCount; ++i) {
        if (row.code_points[i] != 0) set(row.code_points[i], static_cast<uint16_t>(row.lead << 8 | TrailAt(i)));
      }
    }
  }
  for (unsigned lead = kFirstUserDefinedLead; lead <= kLastUserDefinedLead; ++lead) {
    for (size_t i = 0; i < kTrailCount; ++i) {
      set(static_cast<char16_t>(kFirstUserDefined + (lead - kFirstUserDefinedLead) * kTrailCount + i),
          static_cast<uint16_t>(lead << 8 | TrailAt(i)));
    }
  }
  // These work in one direction only: the decoder doesn't consult them. Coming last, they fill
  // gaps and cannot displace a code that decodes to the character.
  for (const Cp932ExtraForm& extra : kExtraForms) set(extra.code_point, extra.code);
  return table;
}

// Built at the first call and kept until the program ends. The build calls Cp932CharacterOf, so
// that function must not come to use this table: it would re-enter the initialization of the
// static.
const EncodeTable& Encoding() {
  static const std::unique_ptr<EncodeTable> table = MakeEncodeTable();
  return *table;
}

// One character of UTF-8 text and its length in bytes, or none where the
// bytes are no UTF-8 (overlong forms and surrogates included).
struct Decoded {
  char32_t code_point;
  size_t length;
};

// The caller keeps `at` inside the text. For E3 81 82 the lead leaves 3, the next byte makes it
// 0xC1 and the last 0x3042, with length 3.
std::optional<Decoded> DecodeUtf8(std::string_view text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return Decoded{lead, 1};
  size_t length;
  char32_t code_point;
  char32_t smallest;
  // 0xC0 and 0xC1 are left out since they could only begin overlong forms, and leads above 0xF4
  // since they lie beyond U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1Fu, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0Fu, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07u, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code_point = code_point << 6 | (next & 0x3Fu);
  }
  // The lead byte alone doesn't rule out an overlong form: E0 80 80 has the right shape but yields
  // 0, below the 0x800 that three bytes must reach.
  if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{code_point, length};
}

void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code_point >> 6));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | code_point >> 12));
    out.push_back(static_cast<char>(0x80 | (code_point >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | code_point >> 18));
    out.push_back(static_cast<char>(0x80 | (code_point >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

// The value alone decides the width: 0x8160 is written as 81 60, 0x41 as one byte, and code 0 as a
// single NUL.
void AppendCode(std::string& out, uint16_t code) {
  if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
  out.push_back(static_cast<char>(code & 0xFF));
}

// The code of the character at `at` and its length: two bytes only for a
// lead byte with a valid trail byte.
struct Code {
  uint16_t code;
  size_t length;
};

// A lead byte without its trail comes back as a one-byte code such as 0x81, for which
// Cp932CharacterOf has no character.
Code CodeAt(std::string_view cp932, size_t at) {
  const size_t length = CharacterLength(cp932, at);
  const unsigned char first = static_cast<unsigned char>(cp932[at]);
  if (length == 1) return Code{first, 1};
  return Code{static_cast<uint16_t>(first << 8 | static_cast<unsigned char>(cp932[at + 1])), 2};
}

bool IsWindowsSingleByte(uint16_t code) {
  for (const SingleByteForm& form : kWindowsSingleBytes) {
    if (form.byte == code) return true;
  }
  return false;
}

// Walks UTF-16 text one code point at a time; a lone surrogate is U+FFFD.
template <typename Visit>
void ForEachCodePoint(std::u16string_view utf16, Visit visit) {
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t unit = utf16[i];
    // The bound is tested before the next unit is read, so a high surrogate at the very end counts
    // as a lone one.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is U+1F600; the low half is then
      // stepped over.
      visit(0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u));
      ++i;
    } else {
      visit(unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
  }
}

// The carried form of a character without a Shift-JIS one.
constexpr unsigned char kCarriedFirstLead = 0x85;
// A lead of its own for the later three codes keeps the middle of a carried form from being taken
// for the start of one.
constexpr unsigned char kCarriedNextLead = 0x86;
// Four codes of six bits hold 24 bits, enough for the 21 of the highest code point.
constexpr size_t kCarriedLength = 8;

// Writes the highest six bits first: U+1F600 becomes 85 80 86 9F 86 98 86 80.
void AppendCarried(std::string& out, char32_t code_point) {
  for (int shift = 18; shift >= 0; shift -= 6) {
    out.push_back(static_cast<char>(shift == 18 ? kCarriedFirstLead : kCarriedNextLead));
    out.push_back(static_cast<char>(0x80 | (code_point >> shift & 0x3F)));
  }
}

// The character carried at `at`, or none when no carried form starts there.
std::optional<char32_t> CarriedAt(std::string_view cp932, size_t at) {
  if (at + kCarriedLength > cp932.size()) return std::nullopt;
  char32_t code_point = 0;
  for (size_t i = 0; i < kCarriedLength; i += 2) {
    const unsigned char lead = static_cast<unsigned char>(cp932[at + i]);
    const unsigned char trail = static_cast<unsigned char>(cp932[at + i + 1]);
    if (lead != (i == 0 ? kCarriedFirstLead : kCarriedNextLead) || (trail & 0xC0) != 0x80) return std::nullopt;
    code_point = code_point << 6 | (trail & 0x3Fu);
  }
  // Twenty-four bits can spell values beyond Unicode, and surrogates too; neither could be written
  // as proper UTF-16.
  if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return std::nullopt;
  // Only a character without a code of its own is ever carried: a name that
  // carries "\" or "/" would gain a separator on its way to the system.
  if (Cp932CodeOf(code_point)) return std::nullopt;
  return code_point;
}

// Expects a code point of at most U+10FFFF. U+1F600 leaves 0xF600 after the subtraction, whose
// upper bits give D83D and whose lower ten give DE00.
void AppendUtf16(std::u16string& out, char32_t code_point) {
  if (code_point < 0x10000) {
    out.push_back(static_cast<char16_t>(code_point));
  } else {
    out.push_back(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF)));
  }
}

// Pads to four digits and grows beyond them as needed: U+00A5 gives "<U+00A5>", U+1F600 gives
// "<U+1F600>".
std::string CodePointText(char32_t code_point) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (char32_t left = code_point; left != 0 || digits.size() < 4; left >>= 4) {
    digits.insert(digits.begin(), kHex[left & 0xF]);
  }
  return "<U+" + digits + ">";
}

}  // namespace

std::optional<char16_t> Cp932CharacterOf(uint16_t code) {
  if (code < 0x80) return static_cast<char16_t>(code);
  // The half-width katakana keep their order in Unicode, so 0xB1 becomes U+FF71.
  if (code >= 0xA1 && code <= 0xDF) return static_cast<char16_t>(0xFF61 + (code - 0xA1));
  if (code <= 0xFF) {
    for (const SingleByteForm& form : kWindowsSingleBytes) {
      if (form.byte == code) return form.code_point;
    }
    return std::nullopt;
  }
  const unsigned char lead = static_cast<unsigned char>(code >> 8);
  const unsigned char trail = static_cast<unsigned char>(code & 0xFF);
  // Must come before TrailIndex, whose result is used as an index without another check.
  if (!IsShiftJisLeadByte(lead) || !IsShiftJisTrailByte(trail)) return std::nullopt;
  if (lead >= kFirstUserDefinedLead && lead <= kLastUserDefinedLead) {
    // 0xF140 is the first character of the second row: 0xE000 + 188 + 0, or U+E0BC.
    return static_cast<char16_t>(kFirstUserDefined + (lead - kFirstUserDefinedLead) * kTrailCount + TrailIndex(trail));
  }
  const Cp932Row* row = RowOf(lead);
  // A zero in a row marks a code that is not assigned.
  if (row == nullptr || row->code_points[TrailIndex(trail)] == 0) return std::nullopt;
  return row->code_points[TrailIndex(trail)];
}

std::optional<uint16_t> Cp932CodeOf(char32_t code_point) {
  if (code_point == 0) return uint16_t{0};
  // The table ends at U+FFFF, so this also guards the index below.
  if (code_point > 0xFFFF) return std::nullopt;
  const uint16_t code = Encoding()[code_point];
  if (code == 0) return std::nullopt;
  return code;
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  for (size_t i = 0; i < cp932.size();) {
    const Code code = CodeAt(cp932, i);
    const std::optional<char16_t> character = Cp932CharacterOf(code.code);
    // The five Windows bytes do have characters, but here they stay raw bytes, so the result need
    // not be valid UTF-8.
    if (!character || IsWindowsSingleByte(code.code)) {
      out.push_back(cp932[i++]);  // no character: the byte is kept, and the next one read on its own
      continue;
    }
    AppendUtf8(out, *character);
    i += code.length;
  }
  return out;
}

std::string Cp932ToWellFormedUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  for (size_t i = 0; i < cp932.size();) {
    const Code code = CodeAt(cp932, i);
    AppendUtf8(out, Cp932CharacterOf(code.code).value_or(kReplacement));
    // Steps over the whole code, so an unassigned pair gives one U+FFFD, not two.
    i += code.length;
  }
  return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  std::string out;
  // Enough for the whole result: ASCII stays one byte, and longer UTF-8 forms shrink to two bytes
  // at most or keep their length.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const std::optional<Decoded> decoded = DecodeUtf8(utf8, i);
    if (!decoded) return std::nullopt;
    const std::optional<uint16_t> code = Cp932CodeOf(decoded->code_point);
    if (!code) return std::nullopt;
    AppendCode(out, *code);
    i += decoded->length;
  }
  return out;
}

std::string Utf8ToCp932Shown(std::string_view utf8) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const std::optional<Decoded> decoded = DecodeUtf8(utf8, i);
    if (!decoded) {
      // Moves on by one byte only, so decoding picks up again at the next valid character.
      const unsigned char byte = static_cast<unsigned char>(utf8[i++]);
      out += std::string("<") + kHex[byte >> 4] + kHex[byte & 0xF] + ">";
      continue;
    }
    if (const std::optional<uint16_t> code = Cp932CodeOf(decoded->code_point)) {
      AppendCode(out, *code);
    } else {
      out += CodePointText(decoded->code_point);
    }
    i += decoded->length;
  }
  return out;
}

std::u16string Cp932ToUtf16(std::string_view cp932) {
  std::u16string out;
  out.reserve(cp932.size());
  for (size_t i = 0; i < cp932.size();) {
    const Code code = CodeAt(cp932, i);
    const std::optional<char16_t> character = Cp932CharacterOf(code.code);
    out.push_back(character.value_or(kReplacement));  // the trail byte never read on its own
    i += code.length;
  }
  return out;
}

std::optional<std::string> Utf16ToCp932(std::u16string_view utf16) {
  std::string out;
  bool complete = true;
  ForEachCodePoint(utf16, [&](char32_t code_point) {
    // ForEachCodePoint reports a lone surrogate as U+FFFD, so that value counts as missing, even
    // where the text really holds it.
    const std::optional<uint16_t> code = code_point == kReplacement ? std::nullopt : Cp932CodeOf(code_point);
    if (code) {
      AppendCode(out, *code);
    } else {
      complete = false;
    }
  });
  if (!complete) return std::nullopt;
  return out;
}

std::string Utf16ToCp932Carried(std::u16string_view utf16) {
  std::string out;
  ForEachCodePoint(utf16, [&](char32_t code_point) {
    if (const std::optional<uint16_t> code = Cp932CodeOf(code_point)) {
      AppendCode(out, *code);
    } else {
      AppendCarried(out, code_point);
    }
  });
  return out;
}

namespace {

// The character at `at` of Shift-JIS with carried characters, and its length.
Decoded NextCarried(std::string_view cp932, size_t at) {
  // Tried first, because CodeAt would see the same bytes as four unassigned double-byte codes.
  if (const std::optional<char32_t> carried = CarriedAt(cp932, at)) return Decoded{*carried, kCarriedLength};
  const Code code = CodeAt(cp932, at);
  const std::optional<char16_t> character = Cp932CharacterOf(code.code);
  // An unassigned double-byte code is one character that the system cannot
  // name: its trail byte read on its own could be 0x5C, a separator.
  return character ? Decoded{*character, code.length} : Decoded{kReplacement, code.length};
}

}  // namespace

std::u16string Cp932CarriedToUtf16(std::string_view cp932) {
  std::u16string out;
  out.reserve(cp932.size());
  for (size_t i = 0; i < cp932.size();) {
    const Decoded next = NextCarried(cp932, i);
    AppendUtf16(out, next.code_point);
    i += next.length;
  }
  return out;
}

size_t Cp932CarriedToUtf16(std::string_view cp932, std::span<char16_t> out) {
  size_t written = 0;
  for (size_t i = 0; i < cp932.size();) {
    const Decoded next = NextCarried(cp932, i);
    const size_t units = next.code_point < 0x10000 ? 1 : 2;
    // Stops before a surrogate pair that would fit only by half, so one unit may stay unused. No
    // terminator is written; the caller goes by the count.
    if (written + units > out.size()) break;
    if (units == 1) {
      out[written] = static_cast<char16_t>(next.code_point);
    } else {
      out[written] = static_cast<char16_t>(0xD800 + ((next.code_point - 0x10000) >> 10));
      out[written + 1] = static_cast<char16_t>(0xDC00 + ((next.code_point - 0x10000) & 0x3FF));
    }
    written += units;
    i += next.length;
  }
  return written;
}

bool HasCarriedCharacters(std::string_view cp932) {
  // Steps by whole characters, so a 0x85 that is the trail byte of another character is not
  // mistaken for the start of a carried form.
  for (size_t i = 0; i < cp932.size(); i += CharacterLength(cp932, i)) {
    if (CarriedAt(cp932, i)) return true;
  }
  return false;
}

std::string ShowCarriedCharacters(std::string_view cp932, std::optional<char> replacement) {
  std::string out;
  out.reserve(cp932.size());
  for (size_t i = 0; i < cp932.size();) {
    if (const std::optional<char32_t> carried = CarriedAt(cp932, i)) {
      if (replacement) {
        out.push_back(*replacement);
      } else {
        out += CodePointText(*carried);
      }
      i += kCarriedLength;
      continue;
    }
    const size_t length = CharacterLength(cp932, i);
    out.append(cp932.substr(i, length));
    i += length;
  }
  return out;
}

bool IsUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const std::optional<Decoded> decoded = DecodeUtf8(bytes, i);
    if (!decoded) return false;
    i += decoded->length;
  }
  return true;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const std::optional<Decoded> decoded = DecodeUtf8(utf8, i);
    AppendUtf16(out, decoded ? decoded->code_point : kReplacement);
    // A cut-off E3 81 gives two U+FFFD, one for each byte.
    i += decoded ? decoded->length : 1;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // An upper bound: one unit needs at most three bytes, and a surrogate pair needs four for its
  // two units.
  out.reserve(utf16.size() * 3);
  ForEachCodePoint(utf16, [&](char32_t code_point) { AppendUtf8(out, code_point); });
  return out;
}

std::optional<std::string> ShiftJisFormOfName(std::string_view name) {
  // UTF-8 is tested first and wins where both readings are possible: C2 A1, two half-width
  // katakana in Shift-JIS, is taken as U+00A1.
  if (!IsUtf8(name)) return std::string(name);
  return Utf8ToCp932(name);
}

}  // namespace keldor
