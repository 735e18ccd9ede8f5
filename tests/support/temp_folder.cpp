/*
 * Gives each test a folder of its own, removed by the destructor, and reads and writes whole files
 * as bytes. Failures to create or write throw, so a test stops there.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace keldor::testing {

TempFolder::TempFolder() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // A random name may be taken, so other names are tried; any other error also uses up attempts
  // and ends in the exception below.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / ("keldor-test-" + std::to_string(random()));
    std::error_code error;
    // create_directory is false when the folder exists already: another test has it.
    if (std::filesystem::create_directory(candidate, error)) {
      // The closing slash lets Write append a relative name directly.
      path_ = candidate.string() + "/";
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code error;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, error);
}

std::string TempFolder::Write(const std::string& relative, std::string_view bytes) const {
  WriteFileForTests(path_ + relative, bytes);
  return path_ + relative;
}

std::string TempFolder::Write(const std::string& relative, std::span<const uint8_t> bytes) const {
  WriteFileForTests(path_ + relative, bytes);
  return path_ + relative;
}

void WriteFileForTests(const std::string& path, std::span<const uint8_t> bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFileForTests(const std::string& path, std::string_view text) {
  // Views the characters as bytes without copying; the text need only live through the call.
  WriteFileForTests(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, the same as an empty file.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace keldor::testing
