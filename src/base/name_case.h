// Names of files and folders as Windows' file systems see them: which two
// names are one name, and in which order a folder lists them. The game's
// names were given on Windows, so every form finds and orders the files on
// disk by this one rule. (A package's own entry names are upper-cased byte
// by byte instead, by UpperAscii in ascii_case.h: that is the handheld's
// rule, not the disk's.)
#pragma once

#include <string>
#include <string_view>

namespace keldor {

// The unit upper-cased as Windows folds names: the simple upper case of
// every character that code page 932 holds (ASCII, full-width Latin, Greek,
// Cyrillic, the small Roman numerals); every other unit as it is.
char16_t UpperNameUnit(char16_t unit);

// A name held in Shift-JIS (carried characters included, cp932.h) as the
// UTF-16 units the system holds it in.
std::u16string NameUnits(std::string_view cp932);

// Each unit upper-cased by UpperNameUnit.
std::u16string UpperNameUnits(std::u16string_view units);

// One name to Windows: equal once each unit is upper-cased.
bool SameNameUnits(std::u16string_view a, std::u16string_view b);

// The same for two names in Shift-JIS. A name with bytes that are no
// character (a lead byte without its trail) is the same only as itself.
bool SameName(std::string_view a, std::string_view b);

// Where a name stands in a listing: NTFS's order (the upper-cased UTF-16
// units compared as numbers), and between names that differ only in case,
// which a POSIX folder may hold side by side, their bytes, so that the order
// never depends on what the system gave first.
struct ListingKey {
  std::u16string upper;
  std::string bytes;
  bool operator==(const ListingKey&) const = default;
};
// Written out, not defaulted: the WebAssembly build's library has no
// three-way comparison of strings.
bool operator<(const ListingKey& a, const ListingKey& b);

// The key of a name with its bytes (as the listing gives it) and its UTF-16
// units; the second form takes the units from the Shift-JIS bytes.
ListingKey ListingKeyOf(std::string_view bytes, std::u16string_view units);
ListingKey ListingKeyOf(std::string_view cp932);

// True when the Shift-JIS name a comes before b in a listing.
bool ListingLess(std::string_view a, std::string_view b);

}  // namespace keldor
