#include "platform/folder_names.h"

#include <algorithm>

#include "base/name_case.h"

namespace keldor {

namespace {

// What NameUnits gives for bytes that are no character: such a name is the
// same only as itself (SameName).
constexpr char16_t kNoCharacter = 0xFFFD;

// The key under which a Shift-JIS name is the same name to Windows; none for
// one that is the same only as itself.
std::optional<std::u16string> ShiftJisNameKey(std::string_view shift_jis) {
  std::u16string units = NameUnits(shift_jis);
  if (units.find(kNoCharacter) != std::u16string::npos) return std::nullopt;
  return UpperNameUnits(units);
}

// The first of several names keeps the key.
template <typename Key>
void Keep(std::unordered_map<Key, size_t>& index, Key key, size_t at) {
  index.emplace(std::move(key), at);
}

template <typename Key>
std::optional<size_t> Look(const std::unordered_map<Key, size_t>& index, const Key& key) {
  const auto found = index.find(key);
  if (found == index.end()) return std::nullopt;
  return found->second;
}

std::optional<size_t> First(std::optional<size_t> a, std::optional<size_t> b) {
  if (a && b) return std::min(*a, *b);
  return a ? a : b;
}

}  // namespace

FolderNames::FolderNames(std::vector<ListedName> names) : names_(std::move(names)) {
  std::sort(names_.begin(), names_.end(), [](const ListedName& a, const ListedName& b) { return a.held < b.held; });
  for (size_t i = 0; i < names_.size(); ++i) {
    const ListedName& name = names_[i];
    Keep(by_bytes_, name.held, i);
    if (name.shift_jis) {
      Keep(by_bytes_, *name.shift_jis, i);
      if (std::optional<std::u16string> key = ShiftJisNameKey(*name.shift_jis)) Keep(by_shift_jis_name_, *key, i);
    }
    Keep(by_units_, UpperNameUnits(name.units), i);
  }
}

const ListedName* FolderNames::Find(std::string_view component, const std::optional<std::u16string>& units) const {
  std::optional<size_t> at = Look(by_bytes_, std::string(component));
  if (!at) {
    std::optional<size_t> same = std::nullopt;
    if (std::optional<std::u16string> key = ShiftJisNameKey(component)) same = Look(by_shift_jis_name_, *key);
    if (units) same = First(same, Look(by_units_, UpperNameUnits(*units)));
    at = same;
  }
  return at ? &names_[*at] : nullptr;
}

const FolderNames* FolderNameCache::NamesIn(const std::string& folder,
                                            const std::function<std::optional<std::vector<ListedName>>()>& list) {
  auto found = folders_.find(folder);
  if (found == folders_.end()) {
    std::optional<std::vector<ListedName>> names = list();
    found = folders_.emplace(folder, names ? std::make_unique<FolderNames>(std::move(*names)) : nullptr).first;
  }
  return found->second.get();
}

}  // namespace keldor
