/*
 * Walks the raw text of a settings file and notes lines that are passed over or whose value would
 * be read differently from how it is written. CheckSettingsLines splits the text and feeds the
 * lines in order to a LineWalk, which tracks the current section and the keys of the first
 * [KELDORSET]. Finish must come last: it closes a repeated section still open at the end and moves
 * the results out. Besides the notes, the result maps upper-cased keys to their first line, which
 * NoteCutValues uses to name lines.
 */
#include "settings/settings_lines.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "base/ascii_case.h"
#include "base/profile_text.h"
#include "base/text_format.h"
#include "settings/settings_keys.h"

namespace keldor {

namespace keys = settings_keys;

namespace {

// The lines as the profile reader ends them: CR, LF and CRLF.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // Views into the text, which must outlive them. Empty lines are kept so that line numbers stay
  // right: A, CRLF, LF, B gives A, an empty line and B.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    const size_t after = text.substr(end).starts_with("\r\n") ? end + 2 : end + 1;
    text.remove_prefix(after);
  }
  return lines;
}

// Why a numbered key is never read: its number lies past the list, or it is
// not written with two digits. None for a key of the list or any other key.
std::optional<std::string> UnreadNumberedKey(const std::string& key) {
  struct List {
    const keys::NumberedKey& key;
    size_t count;
  };
  const List lists[] = {{keys::kType, 100}, {keys::kFile, 100}, {keys::kColKey, 16}};
  for (const List& list : lists) {
    const std::string stem = std::string(list.key.stem) + "_";
    if (!key.starts_with(stem) || key.size() == stem.size()) continue;
    const std::string_view digits = std::string_view(key).substr(stem.size());
    // TYPE_1A is some other key, not a badly written number.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    // Leading zeros do not count. More than four significant digits are taken as past the list
    // without calling stoul, which throws when a value does not fit. TYPE_007 has one significant
    // digit and number 7: within the list, but three digits long, so the note names TYPE_07.
    const size_t significant = digits.size() - std::min(digits.find_first_not_of('0'), digits.size());
    const size_t number = significant > 4 ? SIZE_MAX : std::stoul(std::string(digits));
    if (number >= list.count) {
      return FormatText("%s is never read: the keys run from %s to %s", key.c_str(), list.key.At(0).c_str(),
                        list.key.At(list.count - 1).c_str());
    }
    if (digits.size() != 2) {
      return FormatText("%s is never read: the key is written %s", key.c_str(), list.key.At(number).c_str());
    }
  }
  return std::nullopt;
}

bool IsNumberKey(const std::string& key) {
  return std::any_of(std::begin(keys::kNumberKeys), std::end(keys::kNumberKeys),
                     [&](const keys::NumberKey& number) { return key == number.name; });
}

class LineWalk {
 public:
  void Line(size_t number, std::string_view raw) {
    const std::string_view line = TrimProfileBlanks(raw);
    if (std::optional<std::string_view> name = ProfileSectionName(line)) {
      // A header of any name closes a repeated section, so its note is made before the state
      // changes.
      EndSecondSection();
      const bool ours = EqualsIgnoringAsciiCase(*name, keys::kSection);
      sections_ += ours ? 1 : 0;
      // Keys before the first [KELDORSET] or under another name find both members unset and are
      // ignored.
      in_first_ = ours && sections_ == 1;
      second_at_ = ours && sections_ > 1 ? number : 0;
      return;
    }
    if (line.empty() || line.front() == ';') return;
    if (second_at_ != 0) {
      ++second_keys_;
      return;
    }
    if (in_first_) Key(number, line);
  }

  SettingsLineCheck Finish() {
    EndSecondSection();
    return {std::move(notes_), std::move(first_line_)};
  }

 private:
  void Key(size_t number, std::string_view line) {
    const ProfileKeyLine split = SplitProfileKeyLine(line);
    const std::string key = UpperAsciiCopy(split.key);
    const std::string_view value = split.value;
    // An existing entry is left alone, so the map keeps the first line of a key.
    const auto [first, fresh] = first_line_.emplace(key, number);
    if (!fresh) {
      Note(number, false,
           FormatText("%s stands a second time (first on line %zu); only the first is read", key.c_str(),
                      first->second));
      return;
    }
    if (std::optional<std::string> unread = UnreadNumberedKey(key)) {
      Note(number, false, *unread);
      return;
    }
    // The true flag makes ReadSettings list this as a problem; the notes above go to its warnings.
    if (const size_t nul = value.find('\0'); nul != std::string_view::npos) {
      Note(number, true,
           FormatText("the value of %s holds a NUL byte: only '%s' before it is read", key.c_str(),
                      std::string(value.substr(0, nul)).c_str()));
      return;
    }
    if (IsNumberKey(key) && ProfileNumberOf(value).overflowed) {
      Note(number, true,
           FormatText("%s %s is larger than 32 bits hold: it would be read as another number", key.c_str(),
                      std::string(value).c_str()));
    }
  }

  void EndSecondSection() {
    // Line numbers start at 1, so 0 can mean that no repeated section is open; the reset below
    // makes a second call do nothing.
    if (second_at_ == 0) return;
    Note(
        second_at_, false,
        FormatText("[%s] stands a second time: only the first section is read, so the %zu %s of this one %s not",
                   keys::kSection, second_keys_, second_keys_ == 1 ? "key" : "keys", second_keys_ == 1 ? "is" : "are"));
    second_at_ = 0;
    second_keys_ = 0;
  }

  void Note(size_t line, bool value_differs, const std::string& text) {
    notes_.push_back({value_differs, FormatText("line %zu: ", line) + text});
  }

  std::vector<SettingsLineNote> notes_;
  std::map<std::string, size_t> first_line_;  // the keys of the first section
  size_t sections_ = 0;
  bool in_first_ = false;
  size_t second_at_ = 0;  // the line that opened a later [KELDORSET], while in it
  size_t second_keys_ = 0;
};

}  // namespace

SettingsLineCheck CheckSettingsLines(std::string_view text) {
  if (text.starts_with(kProfileUtf8Mark)) text.remove_prefix(kProfileUtf8Mark.size());
  LineWalk walk;
  const std::vector<std::string_view> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) walk.Line(i + 1, lines[i]);
  return walk.Finish();
}

}  // namespace keldor
