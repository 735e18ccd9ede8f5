/*
 * Compares and orders file names by turning Shift-JIS bytes into UTF-16 units and upper-casing
 * each unit through one sorted table. Equality and listing order both rest on that same folding,
 * so names that differ only in case get equal upper-cased units, and the listing falls back on
 * their bytes.
 */
#include "base/name_case.h"

#include <algorithm>
#include <iterator>

#include "base/cp932.h"

namespace keldor {

namespace {

#include "base/name_case_table.inc"

// The binary search in UpperNameUnit finds pairs only in a table ordered by lower, so an unsorted
// table stops the build.
static_assert(std::is_sorted(std::begin(kNameCasePairs), std::end(kNameCasePairs),
                             [](const NameCasePair& a, const NameCasePair& b) { return a.lower < b.lower; }));

// What Cp932CarriedToUtf16 gives for bytes that are no character; code page
// 932 has no such character of its own.
constexpr char16_t kNoCharacter = 0xFFFD;

}  // namespace

char16_t UpperNameUnit(char16_t unit) {
  if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - 0x20) : unit;
  const auto found = std::lower_bound(std::begin(kNameCasePairs), std::end(kNameCasePairs), unit,
                                      [](const NameCasePair& pair, char16_t wanted) { return pair.lower < wanted; });
  // The search stops at the first pair not below the unit, which may be a larger one or the end,
  // so the match is checked before upper is read.
  return (found != std::end(kNameCasePairs) && found->lower == unit) ? found->upper : unit;
}

std::u16string NameUnits(std::string_view cp932) { return Cp932CarriedToUtf16(cp932); }

std::u16string UpperNameUnits(std::u16string_view units) {
  std::u16string upper(units);
  for (char16_t& unit : upper) unit = UpperNameUnit(unit);
  return upper;
}

// The four-iterator form makes names of different lengths unequal instead of reading past the
// shorter one.
bool SameNameUnits(std::u16string_view a, std::u16string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return UpperNameUnit(x) == UpperNameUnit(y); });
}

bool SameName(std::string_view a, std::string_view b) {
  // Must come before the check below: it is how a name with broken bytes still equals itself.
  if (a == b) return true;
  const std::u16string units_a = NameUnits(a), units_b = NameUnits(b);
  // Different broken bytes can turn into the same replacement unit, so comparing units could make
  // two distinct names one.
  if (units_a.find(kNoCharacter) != std::u16string::npos || units_b.find(kNoCharacter) != std::u16string::npos) {
    return false;
  }
  return SameNameUnits(units_a, units_b);
}

ListingKey ListingKeyOf(std::string_view bytes, std::u16string_view units) {
  return ListingKey{UpperNameUnits(units), std::string(bytes)};
}

ListingKey ListingKeyOf(std::string_view cp932) { return ListingKeyOf(cp932, NameUnits(cp932)); }

bool operator<(const ListingKey& a, const ListingKey& b) {
  // For "a.txt" and "A.txt" both uppers are "A.TXT", so the bytes decide and "A.txt" (0x41) comes
  // before "a.txt" (0x61).
  if (a.upper != b.upper) return a.upper < b.upper;
  return a.bytes < b.bytes;
}

bool ListingLess(std::string_view a, std::string_view b) { return ListingKeyOf(a) < ListingKeyOf(b); }

}  // namespace keldor
