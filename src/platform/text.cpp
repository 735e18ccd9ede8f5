#include "platform/text.h"

namespace keldor {

std::vector<std::string_view> SplitPathComponents(std::string_view path) {
  std::vector<std::string_view> components;
  size_t start = 0;
  auto cut = [&](size_t end) {
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  };
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(path[i]);
    if (byte == '/' || byte == '\\') {
      cut(i);
    } else if (IsShiftJisLeadByte(byte) && i + 1 < path.size() && path[i + 1] != '/') {
      ++i;  // the trail byte belongs to the character, even when it is 0x5C
    }
  }
  cut(path.size());
  return components;
}

}  // namespace keldor
