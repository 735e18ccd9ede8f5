/*
 * Looks up one key of a section by reading the whole file and handing its text to the parser.
 * Nothing is cached, so each lookup reads the file again.
 */
#include <fstream>
#include <iterator>

#include "base/profile_text.h"
#include "platform/profile.h"

namespace keldor {

namespace {

// A file that cannot be opened gives the same empty text as an empty file.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string ReadProfileString(std::string_view section, std::string_view key, size_t buffer_size,
                              const std::string& path) {
  return ProfileStringFromText(ReadText(path), section, key, buffer_size);
}

uint32_t ReadProfileInt(std::string_view section, std::string_view key, const std::string& path) {
  return ProfileIntFromText(ReadText(path), section, key);
}

}  // namespace keldor
