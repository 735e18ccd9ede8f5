// File names for extracted entries. Entry names come from the package and
// are hostile input: they must name a file directly inside the target
// folder, on Windows as on POSIX, and two entries must never share a file.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace keldor {

// A Shift-JIS name made fit to be one file name: separators, a drive
// letter's colon, control bytes and the characters Windows refuses become
// "_"; trailing dots and blanks (which make "." and "..") become "_"; an
// empty name and Windows device names (CON, NUL, COM1, ...) get a "_" in
// front. Double-byte characters are kept whole, also those whose second
// byte is 0x5C.
std::string SafeFileName(std::string_view cp932_name);

// Hands out Shift-JIS names that no earlier claim holds: the name itself,
// else NAME~2.EXT, NAME~3.EXT... Two names are one when Windows would store
// them as one file (the UTF-16 units it holds, upper-cased as it folds
// names: lone lead bytes and unassigned codes all become U+FFFD there), or
// when the system's own form of them (`native`, when given) is the same
// bytes up to ASCII case.
class UniqueNames {
 public:
  using NativeForm = std::function<std::string(std::string_view cp932)>;
  explicit UniqueNames(NativeForm native = {}) : native_(std::move(native)) {}

  // A free form of the name. With companion_suffix, NAME + suffix must be
  // free as well, and both are claimed (a picture and its PNG).
  std::string Claim(const std::string& name, std::string_view companion_suffix = {});

 private:
  std::set<std::string> KeysOf(const std::string& name) const;
  bool IsFree(const std::string& name) const;
  NativeForm native_;
  std::set<std::string> taken_;
  // Per name and companion suffix, the number its next claim starts from:
  // claims only ever take names, so every number below it is still taken,
  // and thousands of entries of one name cost one step each, not a search
  // through all the numbers handed out before.
  std::map<std::pair<std::string, std::string>, unsigned> next_number_;
};

}  // namespace keldor
