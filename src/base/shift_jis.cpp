#include "base/shift_jis.h"

namespace keldor {

std::vector<std::string_view> SplitPathComponents(std::string_view path) {
  std::vector<std::string_view> components;
  size_t start = 0;
  auto cut = [&](size_t end) {
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  };
  // A trail byte belongs to its character, even when it is 0x5C.
  for (size_t i = 0; i < path.size(); i += CharacterLength(path, i)) {
    if (path[i] == '/' || path[i] == '\\') cut(i);
  }
  cut(path.size());
  return components;
}

}  // namespace keldor
