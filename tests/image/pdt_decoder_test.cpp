#include "image/pdt_decoder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/byte_reader.h"
#include "support/pdt_writer.h"
#include "support/test_names.h"

namespace keldor {
namespace {

using testing::EncodePdt24;
using testing::EncodePdtPalette;
using testing::MakeSamplePicture;
using testing::PdtHeader;
using testing::PdtPicture;

using Bytes = std::vector<uint8_t>;

Bytes Concat(Bytes file, const Bytes& more) {
  file.insert(file.end(), more.begin(), more.end());
  return file;
}

// A palette-form file up to its index stream: entry i is (i, i + 1, i + 2)
// with a byte 3 that must not show up; the distance table as given.
Bytes PaletteFileStart(uint32_t width, uint32_t height, uint32_t mask_offset, const std::vector<uint32_t>& distances) {
  Bytes file = PdtHeader(true, width, height, mask_offset);
  file.resize(kPdtIndexStreamOffset, 0);
  for (size_t i = 0; i < 256; ++i) {
    for (size_t b = 0; b < 3; ++b) file[kPdtPaletteOffset + 4 * i + b] = static_cast<uint8_t>(i + b);
    file[kPdtPaletteOffset + 4 * i + 3] = 0xEE;
  }
  for (size_t j = 0; j < distances.size(); ++j) StoreU32(file, kPdtDistanceTableOffset + 4 * j, distances[j]);
  return file;
}

Bytes Repeat(const Bytes& unit, size_t times) {
  Bytes out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

PdtImage Decode(const Bytes& file) {
  auto image = DecodePdt(file);
  EXPECT_TRUE(image);
  return image ? std::move(*image) : PdtImage{};
}

struct RoundTripCase {
  bool palette;
  uint32_t width;
  uint32_t height;
  bool with_mask;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) {
  *out << (c.palette ? "palette " : "24-bit ") << c.width << "x" << c.height << (c.with_mask ? " with mask" : "");
}

class PdtRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PdtRoundTrip, DecodesWhatTheEncoderWrote) {
  const RoundTripCase& c = GetParam();
  const PdtPicture picture =
      MakeSamplePicture(c.width, c.height, c.width * 31 + c.height, c.with_mask, c.palette ? 200 : 0);
  const Bytes file = c.palette ? EncodePdtPalette(picture) : EncodePdt24(picture);

  const PdtImage image = Decode(file);
  EXPECT_TRUE(std::equal(image.header.begin(), image.header.end(), file.begin()));
  EXPECT_EQ(image.width, c.width);
  EXPECT_EQ(image.height, c.height);
  EXPECT_EQ(image.has_mask(), c.with_mask);
  EXPECT_EQ(image.pixels, picture.pixels);
  EXPECT_EQ(image.mask, picture.mask);
  if (c.width * c.height >= 64 * 48) {
    // The sample compresses: the streams held back-references, not literals alone.
    EXPECT_LT(file.size(), picture.pixels.size() + picture.mask.size());
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, PdtRoundTrip,
                         ::testing::Values(RoundTripCase{false, 64, 48, false}, RoundTripCase{false, 64, 48, true},
                                           RoundTripCase{false, 5, 3, true}, RoundTripCase{false, 1, 1, true},
                                           RoundTripCase{false, 300, 7, true}, RoundTripCase{true, 64, 48, false},
                                           RoundTripCase{true, 64, 48, true}, RoundTripCase{true, 5, 3, true},
                                           RoundTripCase{true, 1, 9, false}, RoundTripCase{true, 0, 4, false}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& row) {
                           std::ostringstream name;
                           PrintTo(row.param, &name);
                           return testing::TestNameOf(name.str());
                         });

TEST(DecodePdt, PixelReferenceRepeatsOnePixel) {
  // Literal P, then 0x03 0x00: distance 1, count 4.
  const Bytes file = Concat(PdtHeader(false, 5, 1, 0), {0x80, 0x11, 0x22, 0x33, 0x03, 0x00});
  EXPECT_EQ(Decode(file).pixels, Repeat({0x11, 0x22, 0x33}, 5));
}

TEST(DecodePdt, MaskReferenceRepeatsOneByte) {
  // Pixel stream: P and a reference of count 6; mask stream: m, then 0x03 0x00 (count 5, distance 1).
  Bytes file = Concat(PdtHeader(false, 6, 1, 0), {0x80, 0x11, 0x22, 0x33, 0x05, 0x00});
  StoreU32(file, kPdtMaskOffsetOffset, static_cast<uint32_t>(file.size()));
  file = Concat(file, {0x80, 0x7B, 0x03, 0x00});
  const PdtImage image = Decode(file);
  EXPECT_EQ(image.pixels, Repeat({0x11, 0x22, 0x33}, 6));
  EXPECT_EQ(image.mask, Bytes(6, 0x7B));
}

TEST(DecodePdt, OverlappingReferencesRepeatTheirPeriod) {
  // Distinct bytes over one period, then references reaching back one period
  // and running longer than it.
  for (size_t period : {1, 2, 5, 16, 20, 100, 256}) {
    SCOPED_TRACE(period);
    Bytes mask(period + 700);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i % period);
    const Bytes file =
        Concat(PdtHeader(false, static_cast<uint32_t>(mask.size()), 1, 32), testing::EncodeMaskStream(mask));
    EXPECT_EQ(Decode(file).mask, mask);
  }
}

TEST(DecodePdt, IndexReferenceTakesItsDistanceFromTheTable) {
  // Literal index 7, then 0x00: two pixels from the distance of entry 0
  // (1, the previous pixel). Byte 3 of palette entries is never copied.
  const Bytes file = Concat(PaletteFileStart(3, 1, 0, {1}), {0x80, 0x07, 0x00});
  EXPECT_EQ(Decode(file).pixels, Repeat({7, 8, 9}, 3));
}

TEST(DecodePdt, ReferencePastTheOutputEndIsCut) {
  // A count of 4 into an output of 3 pixels; the literal behind it is not read.
  const Bytes file = Concat(PdtHeader(false, 3, 1, 0), {0xA0, 1, 2, 3, 0x03, 0x00, 9, 9, 9});
  EXPECT_EQ(Decode(file).pixels, Repeat({1, 2, 3}, 3));
}

TEST(DecodePdt, BudgetIsTestedOnlyWhenAStepBegins) {
  // The pixel stream's budget is mask_offset - 32 = 5: flag and P0 leave 1,
  // so the step of P1 runs whole and overdraws; P2 is not read. The mask
  // stream starts inside P1 and reads 0xFF as its flag byte.
  Bytes file = Concat(PdtHeader(false, 3, 1, 37), {0xE0, 1, 2, 3, 0x10, 0xFF, 0x44, 0x55, 0x66, 0x77});
  const PdtImage image = Decode(file);
  EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 0x10, 0xFF, 0x44, 0, 0, 0}));
  EXPECT_EQ(image.mask, (Bytes{0x44, 0x55, 0x66}));

  // With a budget of 4 the stream ends after P0.
  StoreU32(file, kPdtMaskOffsetOffset, 36);
  EXPECT_EQ(Decode(file).pixels, (Bytes{1, 2, 3, 0, 0, 0, 0, 0, 0}));
}

TEST(DecodePdt, NinthItemHasItsOwnFlagByte) {
  Bytes stream = {0xFF};
  for (uint8_t i = 0; i < 8; ++i) stream.insert(stream.end(), {i, i, i});
  stream.insert(stream.end(), {0x80, 0x42, 0x43, 0x44});
  const PdtImage image = Decode(Concat(PdtHeader(false, 9, 1, 0), stream));
  EXPECT_EQ(Bytes(image.pixels.begin() + 24, image.pixels.end()), (Bytes{0x42, 0x43, 0x44}));
}

TEST(DecodePdt, FormIsToldByTheSixthByte) {
  // The same bytes read as a 24-bit stream and as a palette form with the
  // index stream at 1120.
  Bytes palette = PaletteFileStart(1, 1, 0, {});
  palette.push_back(0x80);
  palette.push_back(0x05);
  std::fill(palette.begin() + 32, palette.begin() + 36, 0x80);  // first entry: (0x80, 0x80, 0x80)

  for (const char* magic : {"PDT10\0", "PDT10x", "PDT11\0", "PDT1A\0"}) {
    SCOPED_TRACE(std::string(magic, 6));
    Bytes file = palette;
    std::copy(magic, magic + 6, file.begin());
    const bool palette_form = std::string(magic, 6) != std::string("PDT10\0", 6);
    EXPECT_EQ(Decode(file).pixels, palette_form ? (Bytes{5, 6, 7}) : (Bytes{0x80, 0x80, 0x80}));
  }
}

TEST(DecodePdt, RefusesWhatIsNoPicture) {
  const Bytes good = EncodePdt24(MakeSamplePicture(4, 4, 1, false));
  Bytes too_wide = good;
  StoreU32(too_wide, kPdtWidthOffset, kPdtMaxSide + 1);
  Bytes too_large = good;
  StoreU32(too_large, kPdtWidthOffset, 10000);
  StoreU32(too_large, kPdtHeightOffset, 10000);  // 300 MB of pixels
  Bytes not_pdt = good;
  not_pdt[3] = '2';
  Bytes short_header(good.begin(), good.begin() + 31);
  Bytes short_palette = PaletteFileStart(1, 1, 0, {});
  short_palette.pop_back();

  for (const Bytes* file : {&too_wide, &too_large, &not_pdt, &short_header, &short_palette}) {
    auto image = DecodePdt(*file);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.kind(), ErrorKind::kNotAPicture);
  }
  EXPECT_TRUE(DecodePdt(good));
}

// A stream of one literal and then `references` copies of one reference
// item, a flag byte before every eight items: the most pixels (or mask bytes)
// a stream of its size can give.
Bytes DensestStream(const Bytes& literal, const Bytes& reference, size_t references) {
  Bytes stream = {0x80};
  stream.insert(stream.end(), literal.begin(), literal.end());
  for (size_t item = 1; item <= references; ++item) {
    if (item % 8 == 0) stream.push_back(0x00);
    stream.insert(stream.end(), reference.begin(), reference.end());
  }
  return stream;
}

TEST(DecodePdt, ClaimsBeyondWhatTheStreamsCanFillAreNoPicture) {
  // 40 bytes that claim 16384 x 5461 pixels with a mask.
  Bytes tiny = Concat(PdtHeader(false, 16384, 5461, 36), {0x80, 1, 2, 0, 0x80, 7, 0, 0});
  // Big enough pictures whose streams run dry long before the end.
  Bytes sparse24 = Concat(PdtHeader(false, 4000, 4, 0), DensestStream({1, 2, 3}, {0x0F, 0x00}, 100));
  Bytes sparse_palette = Concat(PaletteFileStart(4000, 4, 0, {1}), DensestStream({9}, {0xF0}, 100));
  for (const Bytes* file : {&tiny, &sparse24, &sparse_palette}) {
    auto image = DecodePdt(*file);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.kind(), ErrorKind::kSizeBeyondItsBytes);
  }
}

TEST(DecodePdt, DensestStreamsStillFillTheirPictures) {
  // Each stream's longest reference over and over: 16, 17 and 257 units.
  const size_t refs = 800;
  const uint32_t pixels24 = 1 + 16 * refs;
  const Bytes file24 = Concat(PdtHeader(false, pixels24, 1, 0), DensestStream({1, 2, 3}, {0x0F, 0x00}, refs));
  EXPECT_EQ(Decode(file24).pixels.back(), 3);

  const uint32_t pixels_palette = 1 + 17 * refs;
  const Bytes palette = Concat(PaletteFileStart(pixels_palette, 1, 0, {1}), DensestStream({9}, {0xF0}, refs));
  EXPECT_EQ(Decode(palette).pixels.back(), 11);

  const uint32_t mask_bytes = 1 + 257 * 40;
  const Bytes pixels = DensestStream({1, 2, 3}, {0x0F, 0x00}, mask_bytes / 16 + 1);
  Bytes masked = Concat(PdtHeader(false, mask_bytes, 1, static_cast<uint32_t>(kPdtHeaderSize + pixels.size())), pixels);
  masked = Concat(masked, DensestStream({7}, {0xFF, 0x00}, 40));
  const PdtImage image = Decode(masked);
  EXPECT_EQ(image.mask.back(), 7);
  EXPECT_EQ(image.pixels.back(), 3);
}

TEST(DecodePdt, DamagedStreamsStopAndLeaveZeros) {
  struct Case {
    const char* what;
    Bytes file;
    Bytes pixels;
  };
  const Case cases[] = {
      {"reference before the output start",
       Concat(PdtHeader(false, 3, 1, 0), {0xA0, 1, 2, 3, 0x10, 0x00, 4, 5, 6}),
       {1, 2, 3, 0, 0, 0, 0, 0, 0}},
      {"distance table entry 0",
       Concat(PaletteFileStart(3, 1, 0, {0}), {0xA0, 4, 0x00, 9}),
       {4, 5, 6, 0, 0, 0, 0, 0, 0}},
      {"distance table entry past what is written",
       Concat(PaletteFileStart(3, 1, 0, {2}), {0xA0, 4, 0x00, 9}),
       {4, 5, 6, 0, 0, 0, 0, 0, 0}},
      {"item cut by the end of the input",
       Concat(PdtHeader(false, 2, 1, 0), {0xC0, 1, 2, 3, 4, 5}),
       {1, 2, 3, 0, 0, 0}},
      {"mask offset inside the header", Concat(PdtHeader(false, 1, 1, 20), {0x80, 1, 2, 3}), {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.file).pixels, c.pixels);
  }

  // A mask stream that starts beyond the end of the input writes nothing.
  const PdtImage image = Decode(Concat(PdtHeader(false, 1, 1, 1000), {0x80, 1, 2, 3}));
  EXPECT_EQ(image.pixels, (Bytes{1, 2, 3}));
  EXPECT_EQ(image.mask, Bytes{0});
}

}  // namespace
}  // namespace keldor
