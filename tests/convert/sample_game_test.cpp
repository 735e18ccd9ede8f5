// The sample game end to end, as the README's first command runs it:
// convert with the bundled settings, verify, list, extract with --png, and
// every pixel of every preview against the half-size colour its source
// picture should give in its mode.
#include "support/sample_game.h"

#include <gtest/gtest.h>

#include <functional>

#include "inspect/png_export.h"
#include "inspect/reduced_picture.h"
#include "support/package_files.h"
#include "support/png_reading.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

namespace fs = std::filesystem;
using testing::PdtPicture;
using testing::Quote;

struct Expected {
  Rgb8 colour;
  uint8_t alpha;
};

const uint8_t* FullPixel(const PdtPicture& picture, uint32_t x, uint32_t y) {
  return &picture.pixels[3 * (size_t{y} * picture.width + x)];
}

// The RGB565 word of blue, green, red as the reduction packs them, widened
// again as the PNG has it.
Rgb8 AsStored(unsigned blue, unsigned green, unsigned red) {
  return ExpandRgb565(
      testing::PackRgb565(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)));
}

// Each 2x2 block averaged, rounding down; the mask likewise.
Expected Averaged(const PdtPicture& picture, uint32_t x, uint32_t y) {
  unsigned sum[3] = {0, 0, 0};
  unsigned mask = 0;
  for (uint32_t dy = 0; dy < 2; ++dy) {
    for (uint32_t dx = 0; dx < 2; ++dx) {
      const uint8_t* pixel = FullPixel(picture, 2 * x + dx, 2 * y + dy);
      for (int c = 0; c < 3; ++c) sum[c] += pixel[c];
      if (!picture.mask.empty()) mask += picture.mask[size_t{2 * y + dy} * picture.width + 2 * x + dx];
    }
  }
  return {AsStored(sum[0] >> 2, sum[1] >> 2, sum[2] >> 2), picture.mask.empty() ? uint8_t{255} : uint8_t(mask >> 2)};
}

// The block's first pixel, unaveraged (the sample's COLKEY picture has no mask).
Expected FirstOfBlock(const PdtPicture& picture, uint32_t x, uint32_t y) {
  const uint8_t* pixel = FullPixel(picture, 2 * x, 2 * y);
  return {AsStored(pixel[0], pixel[1], pixel[2]), 255};
}

// The first pixel's colour keyed out to black with a new mask, then averaged.
Expected Keyed(const PdtPicture& picture, uint32_t x, uint32_t y) {
  PdtPicture keyed = picture;
  keyed.mask.assign(size_t{picture.width} * picture.height, 255);
  const uint8_t* key = FullPixel(picture, 0, 0);
  for (size_t i = 0; i < keyed.mask.size(); ++i) {
    uint8_t* pixel = &keyed.pixels[3 * i];
    if (std::equal(pixel, pixel + 3, key)) {
      std::fill(pixel, pixel + 3, uint8_t{0});
      keyed.mask[i] = 0;
    }
  }
  return Averaged(keyed, x, y);
}

struct Preview {
  const char* png;
  std::function<PdtPicture()> source;
  std::function<Expected(const PdtPicture&, uint32_t, uint32_t)> expected;
};

TEST(SampleGame, ConvertsVerifiesAndPreviewsPixelForPixel) {
  testing::TempFolder scratch;
  const fs::path game = scratch.path() + "game";
  ASSERT_TRUE(testing::WriteSampleGame(game));
  auto keldor = [](const std::string& arguments) { return testing::RunKeldor(arguments); };

  const std::string settings = std::string(KELDOR_SOURCE_DIR) + "/sample/sample.kcf";
  auto converted =
      keldor("convert " + Quote(settings) + " " + Quote(game.string()) + " -o " + Quote(scratch.path() + "out"));
  ASSERT_EQ(converted.exit_status, 0) << converted.out << converted.err;
  const std::string package = Quote(scratch.path() + "out/Sample Game/SAMPLE.PAK");

  auto verified = keldor("verify " + package);
  EXPECT_EQ(verified.exit_status, 0) << verified.out;
  EXPECT_NE(verified.out.find("\nOK: 18 entries"), std::string::npos) << verified.out;

  auto listed = keldor("list " + package);
  ASSERT_EQ(listed.exit_status, 0) << listed.err;
  for (const char* row :
       {"CHARA.PDT ", "picture 160x240 with mask\n", "ICONS.PDT ", "picture 160x48 with mask\n", "LOGO.PDT ",
        "picture 192x48\n", "SKY256.PDT ", "picture 320x240\n", "MODE.CGM ", "SEEN003.TXT "}) {
    EXPECT_NE(listed.out.find(row), std::string::npos) << row << "\n" << listed.out;
  }

  if (!PngExportAvailable()) GTEST_SKIP() << "built without libpng";
  const fs::path previews = scratch.path() + "preview";
  auto extracted = keldor("extract " + package + " " + Quote(previews.string()) + " --png");
  ASSERT_EQ(extracted.exit_status, 0) << extracted.out << extracted.err;

  using namespace testing;
  const Preview cases[] = {
      {"SKY.PDT.png", [] { return SampleSky(false); }, Averaged},
      {"SKY256.PDT.png", [] { return SampleSky(true); }, Averaged},
      {"CHARA.PDT.png", [] { return SampleCharacter(false); }, Averaged},
      {"CHARA256.PDT.png", [] { return SampleCharacter(true); }, Averaged},
      {"PANEL.PDT.png", [] { return SamplePanel(true); }, Averaged},
      {"PANEL24.PDT.png", [] { return SamplePanel(false); }, Averaged},
      {"ICONS.PDT.png", SampleIcons, Keyed},       // the GRDAT picture
      {"LOGO.PDT.png", SampleLogo, FirstOfBlock},  // the COLKEY picture
  };
  for (const Preview& preview : cases) {
    SCOPED_TRACE(preview.png);
    const PdtPicture source = preview.source();
    auto png = ReadPngFile(previews / preview.png);
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, source.width / 2);
    ASSERT_EQ(png->height, source.height / 2);
    size_t wrong = 0;
    for (uint32_t y = 0; y < png->height; ++y) {
      for (uint32_t x = 0; x < png->width; ++x) {
        const Expected expected = preview.expected(source, x, y);
        const uint8_t* got = png->PixelAt(x, y);
        if (Rgb8{got[0], got[1], got[2]} != expected.colour || got[3] != expected.alpha) {
          if (wrong++ == 0) ADD_FAILURE() << "first wrong pixel at " << x << "," << y;
        }
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

}  // namespace
}  // namespace keldor
