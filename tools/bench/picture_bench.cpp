// Throughput of the picture decoders and the half-size conversion on a
// 640x480 picture, the size of a game's full-screen pictures. Rates are bytes
// of full-size decoded output (3 per pixel, plus the mask) per second.
#include <benchmark/benchmark.h>

#include <random>

#include "image/half_size.h"
#include "image/pdt_decoder.h"
#include "support/pdt_writer.h"

namespace keldor {
namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

class NullEvents final : public RunEvents {
 public:
  void Report(Problem) override {}
};

enum class Form { k24Bit, kPalette };
enum class Content { kSample, kNoise };

// The sample picture compresses about as a drawn picture does; noise leaves
// the encoder almost nothing but literals, the decoders' slowest case.
std::vector<uint8_t> SampleFile(Form form, bool with_mask, Content content = Content::kSample) {
  const unsigned colours = form == Form::kPalette ? 256 : 0;
  testing::PdtPicture picture = testing::MakeSamplePicture(kWidth, kHeight, 2024, with_mask, colours);
  if (content == Content::kNoise) {
    std::minstd_rand random(7);
    for (size_t i = 0; i < picture.pixels.size(); i += 3) {
      const uint32_t value = static_cast<uint32_t>(random());
      const uint32_t colour = colours ? value % colours * 0x010101u : value;
      for (size_t b = 0; b < 3; ++b) picture.pixels[i + b] = static_cast<uint8_t>(colour >> (8 * b));
    }
  }
  return form == Form::kPalette ? testing::EncodePdtPalette(picture) : testing::EncodePdt24(picture);
}

int64_t DecodedBytes(bool with_mask) { return int64_t{kWidth} * kHeight * (with_mask ? 4 : 3); }

void BM_DecodePdt(benchmark::State& state, Form form, bool with_mask, Content content) {
  const std::vector<uint8_t> file = SampleFile(form, with_mask, content);
  for (auto _ : state) {
    auto image = DecodePdt(file);
    benchmark::DoNotOptimize(image);
  }
  state.SetBytesProcessed(state.iterations() * DecodedBytes(with_mask));
  state.counters["input_bytes"] = static_cast<double>(file.size());
}

void BM_ConvertPdt(benchmark::State& state, ImageMode mode) {
  const std::vector<uint8_t> file = SampleFile(Form::k24Bit, true);
  NullEvents events;
  for (auto _ : state) {
    auto reduced = ConvertPdt(file, mode, events);
    benchmark::DoNotOptimize(reduced);
  }
  state.SetBytesProcessed(state.iterations() * DecodedBytes(true));
}

BENCHMARK_CAPTURE(BM_DecodePdt, 24bit, Form::k24Bit, false, Content::kSample);
BENCHMARK_CAPTURE(BM_DecodePdt, 24bit_mask, Form::k24Bit, true, Content::kSample);
BENCHMARK_CAPTURE(BM_DecodePdt, 24bit_noise, Form::k24Bit, false, Content::kNoise);
BENCHMARK_CAPTURE(BM_DecodePdt, palette, Form::kPalette, false, Content::kSample);
BENCHMARK_CAPTURE(BM_DecodePdt, palette_mask, Form::kPalette, true, Content::kSample);
BENCHMARK_CAPTURE(BM_DecodePdt, palette_noise, Form::kPalette, false, Content::kNoise);
BENCHMARK_CAPTURE(BM_ConvertPdt, normal, ImageMode::Normal);
BENCHMARK_CAPTURE(BM_ConvertPdt, grdat, ImageMode::Grdat);
BENCHMARK_CAPTURE(BM_ConvertPdt, colkey, ImageMode::ColKey);

}  // namespace
}  // namespace keldor
