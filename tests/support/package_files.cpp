/*
 * Builds packages on disk through PackageBuilder and half-size picture images in memory, so that
 * tests know exactly what went in. TestHeader supplies the header that BuildTestPackage takes by
 * default and hands to the builder when it finishes. The picture builder stands apart: its bytes
 * can serve as the data of a TestEntry.
 */
#include "support/package_files.h"

#include "base/byte_reader.h"
#include "entries/stored_picture.h"
#include "package/package_builder.h"
#include "support/console_events.h"
#include "support/fake_platform.h"

namespace keldor::testing {

PackageHeader TestHeader(const std::string& title) {
  PackageHeader header = PackageHeader::WithMagic();
  header.RUNVERS = 1601;
  header.CmpVer = kCmpVer;
  header.GRPBITS = 16;
  header.MSKBITS = 8;
  // A longer title is cut, and the last byte of the field is left as WithMagic made it.
  std::copy(title.begin(), title.begin() + std::min(title.size(), kTitleField - 1), header.TITLESTR.begin());
  return header;
}

BuiltPackage BuildTestPackage(const std::string& folder, const std::vector<TestEntry>& entries, const std::string& name,
                              PackageHeader header) {
  IgnoredEvents events;
  PackageBuilder builder(events);
  if (!builder.Open(folder)) return {};
  for (const TestEntry& entry : entries) builder.AddEntry(entry.name, entry.data);
  BuiltPackage built{folder + name, {}};
  // Any failure gives a BuiltPackage with an empty path and index, which is how a caller can tell.
  if (!builder.Finish(built.path, header)) return {};
  built.index = builder.entries();
  return built;
}

std::vector<uint8_t> MakeReducedImage(uint32_t full_width, uint32_t full_height,
                                      const std::function<uint16_t(uint32_t, uint32_t)>& colour, bool has_mask,
                                      const std::function<uint8_t(uint32_t, uint32_t)>& mask) {
  // Odd sizes round down: 5 x 3 stores 2 x 1 words, while the header keeps 5 and 3.
  const uint32_t width = full_width >> 1;
  const uint32_t height = full_height >> 1;
  std::vector<uint8_t> image(kReducedHeaderSize, 0);
  const char magic[] = "PDT10";  // the 24-bit form's magic and its zero byte
  std::copy(magic, magic + sizeof magic, image.begin());
  StoreU32(image, 8, 0x10000);  // file size field of a PDT header; carried, never read
  StoreU32(image, kReducedWidthOffset, full_width);
  StoreU32(image, kReducedHeightOffset, full_height);
  // Not the mask's place in this image: for 4 x 2 the field holds the header size plus 24, but the
  // mask follows two words, at the header size plus 4.
  StoreU32(image, kReducedMaskFlagOffset,
           has_mask ? static_cast<uint32_t>(kReducedHeaderSize) + 3 * full_width * full_height : 0);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint16_t word = colour(x, y);
      image.push_back(static_cast<uint8_t>(word));
      image.push_back(static_cast<uint8_t>(word >> 8));
    }
  }
  if (has_mask) {
    for (uint32_t y = 0; y < height; ++y) {
      // Without a mask function every mask byte is 255.
      for (uint32_t x = 0; x < width; ++x) image.push_back(mask ? mask(x, y) : uint8_t{255});
    }
  }
  return image;
}

}  // namespace keldor::testing
