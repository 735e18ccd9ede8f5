// Pictures out of a package as PNG files, read back with libpng: every
// RGB565 word widened the usual way, the mask as alpha.
#include "inspect/png_export.h"

#include <gtest/gtest.h>

#include "inspect/package_commands.h"
#include "inspect/reduced_picture.h"
#include "support/fake_platform.h"
#include "support/package_files.h"
#include "support/png_reading.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

using testing::StringConsole;
using testing::TempFolder;

// The two ends of the range matter most: a plain shift would turn a full 5-bit channel into 248
// and a full 6-bit one into 252, so white would come out grey. Copying the high bits down makes
// both reach 255 and leaves zero at zero.
TEST(ExpandRgb565, ReplicatesTheHighBitsIntoTheLowOnes) {
  struct Case {
    uint16_t word;
    Rgb8 colour;
  };
  const Case cases[] = {
      {0x0000, {0, 0, 0}},
      {0xFFFF, {255, 255, 255}},
      {0xF800, {255, 0, 0}},
      {0x07E0, {0, 255, 0}},
      {0x001F, {0, 0, 255}},
      // 10000 -> 10000100, 100000 -> 10000010; 00001 -> 00001000, 000001 -> 00000100
      {0x8410, {132, 130, 132}},
      {0x0821, {8, 4, 8}},
  };
  // Hex, so that a failing word can be found in the table as it is written there.
  for (const Case& c : cases) EXPECT_EQ(ExpandRgb565(c.word), c.colour) << std::hex << c.word;
}

TEST(ReducedPicture, RecognisedOnlyWhenTheLengthFitsTheHeader) {
  auto plain = testing::MakeReducedImage(9, 5, [](uint32_t, uint32_t) { return uint16_t{0}; });
  // Same size and colours as the plain picture; the mask is the only difference has_mask can
  // reflect.
  auto masked = testing::MakeReducedImage(
      9, 5, [](uint32_t, uint32_t) { return uint16_t{0}; }, true);
  // ASSERT, because the next lines dereference the result.
  ASSERT_TRUE(ParseReducedPicture(plain));
  EXPECT_EQ(ParseReducedPicture(plain)->width, 4u);  // odd sizes drop their last column and row
  EXPECT_EQ(ParseReducedPicture(plain)->height, 2u);
  EXPECT_FALSE(ParseReducedPicture(plain)->has_mask);
  EXPECT_TRUE(ParseReducedPicture(masked)->has_mask);

  // One byte too many is enough for a refusal: the length has to match exactly.
  auto longer = plain;
  longer.push_back(0);
  // The length still fits here, so the refusal comes from the changed header byte alone.
  auto not_pdt = plain;
  not_pdt[3] = '2';
  // Width 1 halves to 0 while height 7 halves to 3, which leaves no pixels.
  auto one_pixel_wide = testing::MakeReducedImage(
      1, 7, [](uint32_t, uint32_t) { return uint16_t{0}; }, true);
  EXPECT_FALSE(ParseReducedPicture(longer));
  EXPECT_FALSE(ParseReducedPicture(not_pdt));
  EXPECT_FALSE(ParseReducedPicture(std::span(plain).first(31)));
  ASSERT_TRUE(ParseReducedPicture(one_pixel_wide));  // the header alone, no pixels
  EXPECT_EQ(ParseReducedPicture(one_pixel_wide)->width, 0u);
}

// The page always takes four bytes a pixel: a picture without a mask is opaque.
TEST(WidenPicture, GivesThreeOrFourBytesAPixelWithTheMaskOrOpaqueAsAlpha) {
  // The 4 x 2 source reduces to 2 x 1, and x and y count reduced pixels: one red, then one blue.
  auto colour = [](uint32_t x, uint32_t y) { return static_cast<uint16_t>(x == 0 && y == 0 ? 0xF800 : 0x001F); };
  auto mask = [](uint32_t x, uint32_t) { return static_cast<uint8_t>(x * 100); };
  const auto plain_bytes = testing::MakeReducedImage(4, 2, colour);
  const auto masked_bytes = testing::MakeReducedImage(4, 2, colour, true, mask);
  const ReducedPicture plain = *ParseReducedPicture(plain_bytes);
  const ReducedPicture masked = *ParseReducedPicture(masked_bytes);
  EXPECT_EQ(WidenPicture(plain, WidenedForm::kRgb), (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
  EXPECT_EQ(WidenPicture(plain, WidenedForm::kRgba), (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
  // The first pixel has mask 0 yet keeps its red: colour is not multiplied by alpha.
  EXPECT_EQ(WidenPicture(masked, WidenedForm::kRgba), (std::vector<uint8_t>{255, 0, 0, 0, 0, 0, 255, 100}));
}

TEST(ExtractPng, WritesPicturesThatReadBackPixelForPixel) {
  if (!PngExportAvailable()) GTEST_SKIP() << "built without libpng";
  TempFolder scratch;
  // Reduced 4 x 2: primaries, white, black and two mid values.
  const uint16_t words[2][4] = {{0xF800, 0x07E0, 0x001F, 0xFFFF}, {0x0000, 0x8410, 0x0821, 0x1234}};
  // The table has just 2 rows of 4, so the pictures that use it must reduce to 4 x 2, as both 9 x
  // 5 and 8 x 4 do.
  auto colour = [&](uint32_t x, uint32_t y) { return words[y][x]; };
  // Gives 0, 40, 80, 120 in the first row and 128, 168, 208, 248 in the second: eight different
  // values that fit a byte, so a swapped or shifted pixel shows.
  auto mask = [](uint32_t x, uint32_t y) { return static_cast<uint8_t>(y * 128 + x * 40); };
  auto built =
      testing::BuildTestPackage(scratch.path(), {{"MASKED.PDT", testing::MakeReducedImage(9, 5, colour, true, mask)},
                                                 {"PLAIN.PDT", testing::MakeReducedImage(8, 4, colour)},
                                                 {"EMPTY.PDT", testing::MakeReducedImage(1, 1, colour, true)},
                                                 {"NOTES.TXT", {'h', 'i'}}});
  const std::filesystem::path target = scratch.path() + "out";
  StringConsole out, err;
  // Success is expected although EMPTY.PDT yields no PNG: that is a remark on out, not a failure.
  ASSERT_EQ(ExtractPackageCommand({built.path, target.string(), true}, {out, err}), kExitOk) << err.text();

  for (const char* name : {"MASKED.PDT", "PLAIN.PDT"}) {
    SCOPED_TRACE(name);
    auto png = testing::ReadPngFile(target / (std::string(name) + ".png"));
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, 4u);
    ASSERT_EQ(png->height, 2u);
    const bool masked = std::string(name) == "MASKED.PDT";
    EXPECT_EQ(png->has_alpha, masked);
    for (uint32_t y = 0; y < 2; ++y) {
      for (uint32_t x = 0; x < 4; ++x) {
        // For example 0x1234 splits into 2, 17 and 20, which widen to 16, 69 and 165.
        Rgb8 expected = ExpandRgb565(words[y][x]);
        const uint8_t* p = png->PixelAt(x, y);
        EXPECT_EQ((Rgb8{p[0], p[1], p[2]}), expected) << x << "," << y;
        // The reader gives four bytes a pixel even for a file without alpha, so p[3] can be read
        // for both pictures.
        EXPECT_EQ(p[3], masked ? mask(x, y) : 255) << x << "," << y;
      }
    }
  }
  // No pixels, no PNG; and data is never taken for a picture.
  EXPECT_FALSE(std::filesystem::exists(target / "EMPTY.PDT.png"));
  // The entry itself is still extracted; only its PNG is left out.
  EXPECT_TRUE(std::filesystem::exists(target / "EMPTY.PDT"));
  EXPECT_FALSE(std::filesystem::exists(target / "NOTES.TXT.png"));
  EXPECT_NE(out.text().find("No PNG for 'EMPTY.PDT': the picture has no pixels"), std::string::npos) << out.text();
}

}  // namespace
}  // namespace keldor
