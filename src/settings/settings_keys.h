// The keys of the settings file in one table: each key's name, how many
// bytes of its value are read, and for the numbers the rule a value must
// meet with the words that say why a value breaks it. The reader reads and
// tests by it, the writer names its keys by it, so the two cannot drift.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text_format.h"
#include "package/package_format.h"

namespace keldor::settings_keys {

inline constexpr char kSection[] = "KELDORSET";

struct TextKey {
  const char* name;
  size_t buffer;  // bytes read, one of them for the terminating zero
};

inline constexpr TextKey kComments{"COMMENTS", 260};
inline constexpr TextKey kTitle{"TITLESTR", 32};
inline constexpr TextKey kFileName{"FILENAME", 260};
inline constexpr TextKey kGrdat{"GRDAT", 260};
inline constexpr TextKey kRunversText{"RUNVERS", 260};  // to name a number written in the echo's form

// TYPE_00 to TYPE_99, FILE_00 to FILE_99, COLKEY_00 to COLKEY_15.
struct NumberedKey {
  const char* stem;
  size_t buffer;
  std::string At(size_t index) const { return FormatText("%s_%02zu", stem, index); }
};

inline constexpr NumberedKey kType{"TYPE", 5};
inline constexpr NumberedKey kFile{"FILE", 260};
inline constexpr NumberedKey kColKey{"COLKEY", 260};

// A number of the header: read modulo 2^32, its low 16 bits kept as a signed
// value. The reason for a value that breaks the rule is "<name> <value> <rule>".
struct NumberKey {
  const char* name;
  int16_t PackageHeader::*field;
  bool (*valid)(int16_t);
  std::string (*rule)();

  std::string Reason(int16_t value) const { return FormatText("%s %d %s", name, value, rule().c_str()); }
};

// In the order they are read.
inline constexpr NumberKey kNumberKeys[] = {
    {"RUNVERS", &PackageHeader::RUNVERS, IsValidRunvers, [] { return "is out of range " + RunversRange("-"); }},
    {"GRPBITS", &PackageHeader::GRPBITS, IsValidGrpbits, [] { return std::string("is not 8 or 16"); }},
    {"MSKBITS", &PackageHeader::MSKBITS, IsValidMskbits, [] { return std::string("is not 1, 2, 4 or 8"); }},
};

inline constexpr const NumberKey& kRunvers = kNumberKeys[0];
inline constexpr const NumberKey& kGrpbits = kNumberKeys[1];
inline constexpr const NumberKey& kMskbits = kNumberKeys[2];

}  // namespace keldor::settings_keys
