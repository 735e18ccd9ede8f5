#!/usr/bin/env python3
"""Writes src/base/cp932_table.inc: code page 932 (Shift-JIS as Windows has
it, NEC and IBM rows included) as data for src/base/cp932.cpp.

Run once from the top of the clone: python3 tools/make_cp932_table.py
The mapping comes from Python's own "cp932" codec, which holds Microsoft's
table. What the codec does not decide as Windows does is written here as
rules, each with its reason:

- Every double-byte code is listed by its lead byte, one row of 188 trail
  bytes (0x40-0x7E, 0x80-0xFC), 0 where the code is no character. The
  user-defined rows 0xF0-0xF9 run straight onto U+E000-U+E757 and the
  half-width katakana 0xA1-0xDF onto U+FF61-U+FF9F: both are rules in the
  code, not rows here.
- Back from Unicode, a character that several codes decode to takes the code
  Windows' own conversion gives: the JIS rows first, then NEC row 13 (0x87),
  then the IBM extensions (0xFA-0xFC), the NEC-selected IBM extensions
  (0xED-0xEE) last. (Python's codec picks 0xED/0xEE before 0xFA-0xFC; Windows
  does not.) The code walks the rows in that order.
- The many-to-one forms: characters that decode from no code but stand for
  one in the other common Shift-JIS tables (JIS, a Mac, glibc's SHIFT_JIS),
  such as U+301C for 0x8160 where Windows has U+FF5E.
"""

import pathlib
import sys

TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))
LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
USER_DEFINED = range(0xF0, 0xFA)

# The JIS X 0208 forms (and JIS X 0212's broken bar) of the characters where
# Microsoft chose another Unicode character. The codec already knows six of
# them; U+2014 and U+00A6 are the forms other systems give 0x815C and 0xFA55.
EXTRA_FORMS = {
    0x00A2: 0x8191,  # ¢ for ￠
    0x00A3: 0x8192,  # £ for ￡
    0x00A6: 0xFA55,  # ¦ for ￤
    0x00AC: 0x81CA,  # ¬ for ￢
    0x2014: 0x815C,  # — for ―
    0x2016: 0x8161,  # ‖ for ∥
    0x2212: 0x817C,  # − for －
    0x301C: 0x8160,  # 〜 for ～
}


def decode(code):
    try:
        text = code.to_bytes(2, "big").decode("cp932")
    except UnicodeDecodeError:
        return 0
    assert len(text) == 1
    return ord(text)


def main():
    rows = {}
    for lead in LEADS:
        if lead in USER_DEFINED:
            for i, trail in enumerate(TRAILS):
                expected = 0xE000 + (lead - 0xF0) * len(TRAILS) + i
                assert decode(lead << 8 | trail) == expected, hex(lead << 8 | trail)
            continue
        row = [decode(lead << 8 | trail) for trail in TRAILS]
        if any(row):
            rows[lead] = row
    for byte in range(0xA1, 0xE0):
        assert bytes([byte]).decode("cp932") == chr(0xFF61 + byte - 0xA1)
    decoded = {value for row in rows.values() for value in row}
    for code_point, code in EXTRA_FORMS.items():
        assert code_point not in decoded, hex(code_point)
        assert decode(code) != 0, hex(code)
        if code_point not in (0x2014, 0x00A6):
            assert chr(code_point).encode("cp932") == code.to_bytes(2, "big"), hex(code_point)

    out = []
    out.append("// Code page 932 as data: written by tools/make_cp932_table.py, do not edit.")
    out.append("// kRows: one row per lead byte, the code point of each trail byte")
    out.append("// 0x40-0x7E, 0x80-0xFC in order (0: no character); kExtraForms: more")
    out.append("// characters that encode to a code, sorted by code point.")
    out.append("")
    out.append("struct Cp932Row {")
    out.append("  unsigned char lead;")
    out.append("  char16_t code_points[188];")
    out.append("};")
    out.append("")
    out.append("inline constexpr Cp932Row kRows[] = {")
    for lead, row in rows.items():
        out.append(f"    {{0x{lead:02X}, {{")
        for start in range(0, len(TRAILS), 12):
            values = ", ".join(f"0x{v:04X}" for v in row[start : start + 12])
            out.append(f"        {values},  // {lead:02X}{TRAILS[start]:02X}")
        out.append("    }},")
    out.append("};")
    out.append("")
    out.append("struct Cp932ExtraForm {")
    out.append("  char16_t code_point;")
    out.append("  unsigned short code;")
    out.append("};")
    out.append("")
    out.append("inline constexpr Cp932ExtraForm kExtraForms[] = {")
    for code_point, code in sorted(EXTRA_FORMS.items()):
        out.append(f"    {{0x{code_point:04X}, 0x{code:04X}}},")
    out.append("};")
    out.append("")

    target = pathlib.Path(__file__).resolve().parent.parent / "src" / "base" / "cp932_table.inc"
    target.write_text("\n".join(out))
    print(f"wrote {target}: {len(rows)} rows, {sum(1 for r in rows.values() for v in r if v)} codes", file=sys.stderr)


if __name__ == "__main__":
    main()
