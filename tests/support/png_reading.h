// Reading a PNG file back with libpng, to check what extract --png wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace keldor::testing {

struct DecodedPng {
  uint32_t width = 0;
  uint32_t height = 0;
  bool has_alpha = false;     // whether the file itself carries alpha
  std::vector<uint8_t> rgba;  // 4 bytes a pixel, row by row; alpha 255 when the file has none

  const uint8_t* PixelAt(uint32_t x, uint32_t y) const { return &rgba[4 * (size_t{y} * width + x)]; }
};

// None when the file is missing or is no PNG libpng can read (or when the
// build has no libpng).
std::optional<DecodedPng> ReadPngFile(const std::filesystem::path& path);

}  // namespace keldor::testing
