// Settings files read by the Windows profile functions themselves.
#include <cstring>
#include <vector>

#include "platform/profile.h"
#include "platform/windows/windows_api.h"

namespace keldor {

namespace {

// The profile functions look for a bare file name in the Windows folder;
// the caller means the file it names, so the path is made absolute first.
std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return length > 0 && length < MAX_PATH ? std::string(full, length) : path;
}

}  // namespace

std::string ReadProfileString(std::string_view section, std::string_view key, size_t buffer_size,
                              const std::string& path) {
  if (buffer_size == 0) return {};
  std::vector<char> buffer(buffer_size, '\0');
  GetPrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(), "", buffer.data(),
                           static_cast<DWORD>(buffer_size), FullPath(path).c_str());
  buffer.back() = '\0';
  return std::string(buffer.data(), std::strlen(buffer.data()));
}

uint32_t ReadProfileInt(std::string_view section, std::string_view key, const std::string& path) {
  return GetPrivateProfileIntA(std::string(section).c_str(), std::string(key).c_str(), 0, FullPath(path).c_str());
}

}  // namespace keldor
