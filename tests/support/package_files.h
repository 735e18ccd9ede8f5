// Packages made by our own builder in a test folder, and the picture form
// they store, for the tests of the package readers and commands.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "entries/stored_picture.h"
#include "package/package_format.h"

namespace keldor::testing {

struct TestEntry {
  std::string name;
  std::vector<uint8_t> data;
};

// The header a typical settings file gives: RUNVERS 1601, GRPBITS 16,
// MSKBITS 8, the title.
PackageHeader TestHeader(const std::string& title = "Test Game");

struct BuiltPackage {
  std::string path;
  std::vector<PackageEntry> index;  // the builder's own index, sorted
};

// Adds the entries in order through PackageBuilder and writes the package
// as NAME in the folder.
BuiltPackage BuildTestPackage(const std::string& folder, const std::vector<TestEntry>& entries,
                              const std::string& name = "TEST.PAK", PackageHeader header = TestHeader());

// The package's picture form (a ReducedImage) of a picture of full size
// w x h: a PDT header copy with w, h and the mask flag, then the half-size
// RGB565 words that colour(x, y) gives, then mask(x, y) when has_mask.
std::vector<uint8_t> MakeReducedImage(uint32_t full_width, uint32_t full_height,
                                      const std::function<uint16_t(uint32_t, uint32_t)>& colour, bool has_mask = false,
                                      const std::function<uint8_t(uint32_t, uint32_t)>& mask = {});

// The RGB565 word of 8-bit channels, as the picture reduction packs them.
constexpr uint16_t PackRgb565(uint8_t red, uint8_t green, uint8_t blue) { return Rgb565(blue, green, red); }

}  // namespace keldor::testing
