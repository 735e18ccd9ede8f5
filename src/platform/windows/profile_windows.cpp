// Settings files on Windows, read by our own reader over the file's bytes:
// the system's profile functions would read them in the system's code page,
// which need not be 932, and give other bytes for the same file on an
// English system than on a Japanese one. tests/platform/profile_file_test.cpp
// holds our reader to what those functions give.
#include <span>

#include "platform/files.h"
#include "platform/profile.h"

namespace keldor {

namespace {

std::string ReadText(const std::string& path) {
  std::optional<InputFile> file = OpenNativeInputFile(path);
  if (!file) return {};
  std::string text(static_cast<size_t>(file->size()), '\0');
  text.resize(file->ReadAt(0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size())));
  return text;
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
