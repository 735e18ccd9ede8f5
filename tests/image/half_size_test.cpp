/*
 * Checks the half-size conversion by computing each expected result a second way. The
 * parameterised test encodes a sample picture, passes the file through Convert to ConvertPdt, and
 * compares every output byte with DirectReduction, a plain model working from the unencoded
 * pixels. The remaining tests pin small results worked out by hand: lengths, rounding, byte order,
 * keying and refusal. Console text is captured as well, because Grdat conversions write a line and
 * the other modes write nothing.
 */
#include "image/half_size.h"

#include <gtest/gtest.h>

#include <tuple>

#include "base/byte_reader.h"
#include "base/messages.h"
#include "support/console_events.h"
#include "support/fake_platform.h"
#include "support/pdt_writer.h"
#include "support/test_names.h"

namespace keldor {

// gtest finds this by argument-dependent lookup, which does not search the unnamed namespace
// below, so it has to stay outside it.
void PrintTo(ImageMode mode, std::ostream* out) {
  *out << (mode == ImageMode::Normal ? "Normal" : mode == ImageMode::Grdat ? "Grdat" : "ColKey");
}

namespace {

using testing::EncodePdt24;
using testing::EncodePdtPalette;
using testing::MakeSamplePicture;
using testing::PdtPicture;
using testing::StringConsole;

using Bytes = std::vector<uint8_t>;

// The package form computed the plain way: key the whole picture first
// (Grdat), then take each 2x2 block.
Bytes DirectReduction(const Bytes& file, PdtPicture picture, ImageMode mode) {
  const size_t w = picture.width;
  const size_t h = picture.height;
  // The 32 header bytes are carried over, and the full width and height stay in them; Grdat alone
  // patches the word at 28.
  Bytes out(file.begin(), file.begin() + 32);
  uint32_t mask_flag = *ByteReader(file).U32At(kReducedMaskFlagOffset);
  if (mode == ImageMode::Grdat) {
    mask_flag = static_cast<uint32_t>(3 * w * h);
    StoreU32(out, 28, mask_flag);
    picture.mask.assign(w * h, 255);
    // The key must be a copy: pixel 0 always matches and is blacked out in the first pass, so
    // comparing with the picture itself would look for black from then on. The min keeps an empty
    // picture from being read past its end.
    const Bytes key(picture.pixels.begin(), picture.pixels.begin() + std::min<size_t>(3, picture.pixels.size()));
    for (size_t i = 0; i < w * h; ++i) {
      if (std::equal(key.begin(), key.end(), picture.pixels.begin() + 3 * i)) {
        // Keyed pixels still count in the average, as black, so a block on the edge of the key
        // area comes out darker.
        std::fill_n(picture.pixels.begin() + 3 * i, 3, 0);
        picture.mask[i] = 0;
      }
    }
  }
  auto pixel = [&](size_t x, size_t y, size_t channel) -> unsigned {
    return picture.pixels[3 * (y * w + x) + channel];
  };
  auto mask = [&](size_t x, size_t y) -> unsigned { return picture.mask[y * w + x]; };
  // Halving drops an odd last row or column: 33x17 gives 16x8, and 1x6 gives no blocks at all,
  // leaving the header alone.
  for (size_t y = 0; y < h / 2; ++y) {
    for (size_t x = 0; x < w / 2; ++x) {
      unsigned bgr[3];
      for (size_t ch = 0; ch < 3; ++ch) {
        // ColKey takes the top left pixel unmixed, since an average could produce a colour that
        // none of the four pixels has.
        bgr[ch] = mode == ImageMode::ColKey ? pixel(2 * x, 2 * y, ch)
                                            : (pixel(2 * x, 2 * y, ch) + pixel(2 * x + 1, 2 * y, ch) +
                                               pixel(2 * x, 2 * y + 1, ch) + pixel(2 * x + 1, 2 * y + 1, ch)) /
                                                  4;
      }
      const unsigned word = (bgr[2] >> 3) << 11 | (bgr[1] >> 2) << 5 | bgr[0] >> 3;
      out.push_back(static_cast<uint8_t>(word));
      out.push_back(static_cast<uint8_t>(word >> 8));
    }
  }
  // The mask follows all the colour words as one byte per block, and is averaged in every mode,
  // ColKey included. A non-zero flag requires picture.mask to hold w * h bytes.
  if (mask_flag != 0) {
    for (size_t y = 0; y < h / 2; ++y) {
      for (size_t x = 0; x < w / 2; ++x) {
        out.push_back(static_cast<uint8_t>(
            (mask(2 * x, 2 * y) + mask(2 * x + 1, 2 * y) + mask(2 * x, 2 * y + 1) + mask(2 * x + 1, 2 * y + 1)) / 4));
      }
    }
  }
  return out;
}

// EXPECT_TRUE does not end the test, so a failed conversion is recorded and returns an empty
// vector instead of being dereferenced.
Bytes Convert(const Bytes& file, ImageMode mode, StringConsole& console) {
  testing::ConsoleEvents events(console);
  auto image = ConvertPdt(file, mode, events);
  EXPECT_TRUE(image);
  return image ? image->bytes : Bytes{};
}

Bytes Convert(const Bytes& file, ImageMode mode) {
  StringConsole console;
  return Convert(file, mode, console);
}

using RoundTripCase = std::tuple<bool /*palette*/, bool /*mask*/, ImageMode, std::pair<uint32_t, uint32_t>>;

class ConvertRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ConvertRoundTrip, MatchesTheDirectReduction) {
  const auto& [palette, with_mask, mode, size] = GetParam();
  const PdtPicture picture = MakeSamplePicture(size.first, size.second, 7, with_mask, palette ? 64 : 0);
  Bytes file = palette ? EncodePdtPalette(picture) : EncodePdt24(picture);
  // Patched before both calls, so the two sides start from the same header. The values differ by
  // position (0xC6 at 6, 0xDB at 27), so a moved or cleared byte shows up.
  for (size_t i : {6, 9, 11, 20, 27}) file[i] = static_cast<uint8_t>(0xC0 + i);  // carried along unread

  StringConsole console;
  EXPECT_EQ(Convert(file, mode, console), DirectReduction(file, picture, mode));
  EXPECT_EQ(console.text(), mode == ImageMode::Grdat ? messages::kGrdatLine : "");
}

std::string RoundTripName(const ::testing::TestParamInfo<RoundTripCase>& row) {
  const auto& [palette, with_mask, mode, size] = row.param;
  // Indexed by the enum's numeric value, so the order here must follow ImageMode.
  static constexpr const char* kModes[] = {"Normal", "Grdat", "ColKey"};
  return testing::TestNameOf(std::string(palette ? "palette " : "24bit ") + (with_mask ? "masked " : "") +
                             kModes[static_cast<int>(mode)] + " " + std::to_string(size.first) + "x" +
                             std::to_string(size.second));
}

INSTANTIATE_TEST_SUITE_P(
    FormsMasksModes, ConvertRoundTrip,
    ::testing::Combine(::testing::Bool(), ::testing::Bool(),
                       ::testing::Values(ImageMode::Normal, ImageMode::Grdat, ImageMode::ColKey),
                       ::testing::Values(std::pair<uint32_t, uint32_t>{64, 48}, std::pair<uint32_t, uint32_t>{33, 17},
                                         std::pair<uint32_t, uint32_t>{5, 3}, std::pair<uint32_t, uint32_t>{1, 6})),
    RoundTripName);

PdtPicture Picture(uint32_t width, uint32_t height, const Bytes& pixels, const Bytes& mask = {}) {
  return PdtPicture{width, height, pixels, mask};
}

TEST(ConvertPdt, LengthFollowsTheHalvedSize) {
  struct Case {
    uint32_t width, height;
    bool with_mask;
    // 5x3 halves to 2x1: 32 + 2 * 2 = 36 bytes, and 2 more with a mask. A side of 1 halves to 0,
    // so even a masked picture is only its header.
    size_t length;
  } const cases[] = {{5, 3, false, 36}, {5, 3, true, 38}, {1, 8, true, 32}, {8, 1, true, 32}, {1, 1, false, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " mask " << c.with_mask);
    const Bytes file = EncodePdt24(MakeSamplePicture(c.width, c.height, 3, c.with_mask));
    const Bytes reduced = Convert(file, ImageMode::Normal);
    EXPECT_EQ(reduced.size(), c.length);
    EXPECT_TRUE(std::equal(reduced.begin(), reduced.begin() + 32, file.begin()));  // full width and height kept
  }
}

TEST(ConvertPdt, AveragesRoundDownAndColKeyTakesTheFirstPixel) {
  // Blue 8,8,8,7 averages to 7 (5 bits: 0), green 4,4,4,3 to 3 (6 bits: 0);
  // rounding up would give 1 in both. The mask 255,255,255,254 gives 254.
  const PdtPicture picture = Picture(2, 2, {8, 4, 8, 8, 4, 8, 8, 4, 8, 7, 3, 7}, {255, 255, 255, 254});
  const Bytes file = EncodePdt24(picture);
  const Bytes normal = Convert(file, ImageMode::Normal);
  const Bytes colkey = Convert(file, ImageMode::ColKey);
  EXPECT_EQ(Bytes(normal.begin() + 32, normal.end()), (Bytes{0x00, 0x00, 254}));
  // The first pixel 8, 4, 8 gives 1 in each field: 1 << 11 | 1 << 5 | 1 = 0x0821, low byte first.
  EXPECT_EQ(Bytes(colkey.begin() + 32, colkey.end()), (Bytes{0x21, 0x08, 254}));
}

TEST(ConvertPdt, Rgb565WordsAreStoredLowByteFirst) {
  EXPECT_EQ(Rgb565(255, 255, 255), 0xFFFF);
  // The arguments run blue, green, red, like the bytes of a pixel.
  EXPECT_EQ(Rgb565(0, 0, 255), 0xF800);
  const Bytes red =
      Convert(EncodePdtPalette(Picture(2, 2, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255})), ImageMode::Normal);
  EXPECT_EQ(Bytes(red.begin() + 32, red.end()), (Bytes{0x00, 0xF8}));
}

TEST(ConvertPdt, GrdatKeysTheFirstColourIntoANewMask) {
  // Five blocks with 4, 3, 2, 1 and 0 pixels of the key colour K; the file's
  // own mask (all 0x11) is not used.
  const Bytes k = {10, 20, 30};
  const Bytes c = {200, 100, 40};
  Bytes pixels;
  const Bytes* rows[2][10] = {{&k, &k, &k, &k, &k, &c, &k, &c, &c, &c}, {&k, &k, &k, &c, &k, &c, &c, &c, &c, &c}};
  for (auto& row : rows) {
    // The top row goes in first, which makes K the picture's first pixel and therefore the key.
    for (const Bytes* p : row) pixels.insert(pixels.end(), p->begin(), p->end());
  }
  StringConsole console;
  const Bytes reduced = Convert(EncodePdt24(Picture(10, 2, pixels, Bytes(20, 0x11))), ImageMode::Grdat, console);

  EXPECT_EQ(console.text(), messages::kGrdatLine);
  EXPECT_EQ(*ByteReader(reduced).U32At(kReducedMaskFlagOffset), 60u);
  ASSERT_EQ(reduced.size(), 32u + 10 + 5);
  // The mask starts at 42, after the header and five 2-byte words. Each unkeyed pixel adds 255
  // before the division by 4, rounding down: 255 / 4 = 63, 510 / 4 = 127, 765 / 4 = 191.
  EXPECT_EQ(Bytes(reduced.begin() + 42, reduced.end()), (Bytes{0, 63, 127, 191, 255}));
  // One unkeyed pixel among three made black: a quarter of C.
  EXPECT_EQ(reduced[34] | reduced[35] << 8, Rgb565(50, 25, 10));
}

TEST(ConvertPdt, GrdatPictureWithoutPixelsGetsNoMask) {
  StringConsole console;
  const Bytes reduced = Convert(EncodePdt24(Picture(0, 0, {}, {})), ImageMode::Grdat, console);
  EXPECT_EQ(console.text(), messages::kGrdatLine);
  ASSERT_EQ(reduced.size(), 32u);
  // The new flag is 3 * width * height, here 0, which also means that no mask follows.
  EXPECT_EQ(*ByteReader(reduced).U32At(kReducedMaskFlagOffset), 0u);
}

TEST(ConvertPdt, NoPictureNoLine) {
  StringConsole console;
  const Bytes text = {'P', 'D', 'T', '2', 0, 0, 0, 0};
  testing::ConsoleEvents events(console);
  // Called directly because Convert would record the expected refusal as a failure.
  auto image = ConvertPdt(text, ImageMode::Grdat, events);
  ASSERT_FALSE(image);
  EXPECT_EQ(image.kind(), ErrorKind::kNotAPicture);
  EXPECT_EQ(console.text(), "");
}

}  // namespace
}  // namespace keldor
