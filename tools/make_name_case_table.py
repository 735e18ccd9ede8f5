#!/usr/bin/env python3
"""Writes src/base/name_case_table.inc: the upper case of every character
that code page 932 holds, as Windows' file systems fold names, for
src/base/name_case.cpp.

Run once from the top of the clone: python3 tools/make_name_case_table.py

Windows finds "ＡＢ\\ＤＡＴＡ.TXT" when the disk says "ａｂ\\ｄａｔａ.txt" and
lists a folder in that same folding: each UTF-16 unit of a name through the
volume's upcase table (NTFS keeps it in $UpCase; the ordinal ignore-case
comparison of the system uses the same kind of table), then compared as
numbers. A game names its files in code page 932, so only the characters
that code page holds matter; this script lists, for each of them that has
an upper case, the pair (character, upper case).

The rule, with the reason for each part:

- The characters are those the "cp932" codec decodes from a code, with the
  single bytes Windows gives a private character (0x80, 0xA0, 0xFD-0xFF) and
  the user-defined rows (U+E000-U+E757); none of those last has a case.
- The upper case is Python's str.upper() where it gives one character: that
  is the simple uppercase mapping of UnicodeData.txt. A mapping to more than
  one character (ß to SS) is no simple mapping, and the upcase table of NTFS
  maps one UTF-16 unit to one unit only.
- Where NTFS's table is known to differ from the simple mappings it is
  followed here: it leaves U+0131 (dotless i) and U+017F (long s) as they
  are, so that neither becomes the same name as "I" or "S". Code page 932
  holds neither, so NOT_FOLDED only documents the choice and guards it.
- A character whose upper case code page 932 lacks would still fold on
  Windows; the script checks that there is none (every pair stays inside
  the code page), so the table holds the whole rule for our names.

tests/base/name_case_test.cpp holds the result against Windows' own
CompareStringOrdinal (with bIgnoreCase) for every character of the code page.
"""

import pathlib
import sys

TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))
LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
PRIVATE_SINGLE_BYTES = [0x0080, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3]
NOT_FOLDED = {0x0131, 0x017F}


def characters_of_cp932():
    found = set(range(0x80))
    found.update(range(0xFF61, 0xFFA0))
    found.update(PRIVATE_SINGLE_BYTES)
    for lead in LEADS:
        for trail in TRAILS:
            try:
                text = bytes([lead, trail]).decode("cp932")
            except UnicodeDecodeError:
                continue
            assert len(text) == 1
            found.add(ord(text))
    return found


def main():
    held = characters_of_cp932()
    pairs = []
    for code_point in sorted(held):
        if code_point in NOT_FOLDED:
            continue
        upper = chr(code_point).upper()
        if len(upper) != 1 or ord(upper) == code_point:
            continue
        assert ord(upper) < 0x10000, hex(code_point)
        assert ord(upper) in held, f"U+{code_point:04X} folds to U+{ord(upper):04X}, which code page 932 lacks"
        pairs.append((code_point, ord(upper)))

    out = []
    out.append("// The upper case of the characters of code page 932 as Windows folds")
    out.append("// names: written by tools/make_name_case_table.py, do not edit.")
    out.append(f"// {len(pairs)} pairs (character, upper case), sorted by character,")
    out.append(f"// of the {len(held)} characters the code page holds.")
    out.append("")
    out.append("struct NameCasePair {")
    out.append("  char16_t lower;")
    out.append("  char16_t upper;")
    out.append("};")
    out.append("")
    out.append("inline constexpr NameCasePair kNameCasePairs[] = {")
    for start in range(0, len(pairs), 6):
        row = ", ".join(f"{{0x{lower:04X}, 0x{upper:04X}}}" for lower, upper in pairs[start : start + 6])
        out.append(f"    {row},")
    out.append("};")
    out.append("")

    target = pathlib.Path(__file__).resolve().parent.parent / "src" / "base" / "name_case_table.inc"
    target.write_text("\n".join(out))
    ranges = {}
    for lower, _ in pairs:
        ranges.setdefault(lower >> 8, []).append(lower)
    summary = ", ".join(f"U+{v[0]:04X}-U+{v[-1]:04X} ({len(v)})" for v in ranges.values())
    print(f"wrote {target}: {len(pairs)} pairs: {summary}", file=sys.stderr)


if __name__ == "__main__":
    main()
