// A fresh folder under the system's temporary folder, removed with its
// contents when the test ends, and small file helpers for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldor::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path, ending with "/".
  const std::string& path() const { return path_; }

  // Writes a file below the folder (creating folders on the way); returns its path.
  std::string Write(const std::string& relative, std::string_view bytes) const;
  std::string Write(const std::string& relative, std::span<const uint8_t> bytes) const;

 private:
  std::string path_;
};

// Writes the file (creating its folders), the path taken as it is.
void WriteFileForTests(const std::string& path, std::span<const uint8_t> bytes);
void WriteFileForTests(const std::string& path, std::string_view text);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
// For paths a listing gives: on Windows their names need not fit a narrow string.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

}  // namespace keldor::testing
