// Throughput of PackDecode, in bytes of decoded output per second, on what a
// PDTF archive holds: PACK-compressed PDT files of a 640x480 picture.
#include <benchmark/benchmark.h>

#include "gamedata/pack_decode.h"
#include "support/pack_writer.h"
#include "support/pdt_writer.h"

namespace keldor {
namespace {

// The picture is drawn, encoded and compressed before the loop, so only PackDecode is timed. The
// flag picks both the colour limit and the encoder, which must agree.
void BM_PackDecode(benchmark::State& state, bool palette) {
  const testing::PdtPicture picture = testing::MakeSamplePicture(640, 480, 2024, true, palette ? 256 : 0);
  const std::vector<uint8_t> pdt = palette ? testing::EncodePdtPalette(picture) : testing::EncodePdt24(picture);
  const std::vector<uint8_t> packed = testing::PackCompress(pdt);
  for (auto _ : state) {
    auto decoded = PackDecode(packed);
    // Keeps the compiler from dropping a decode whose result is not used.
    benchmark::DoNotOptimize(decoded);
  }
  // Counts the decoded size, not the compressed one, so rates stay comparable between inputs that
  // compress differently.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pdt.size()));
  state.counters["input_bytes"] = static_cast<double>(packed.size());
}

BENCHMARK_CAPTURE(BM_PackDecode, pdt_24bit, false);
BENCHMARK_CAPTURE(BM_PackDecode, pdt_palette, true);

// Compresses the bare pixel bytes with no PDT encoding in between, so the decoder meets the
// picture's own repetition.
void BM_PackDecodeRawPixels(benchmark::State& state) {
  const testing::PdtPicture picture = testing::MakeSamplePicture(640, 480, 2024, false);
  const std::vector<uint8_t> packed = testing::PackCompress(picture.pixels);
  for (auto _ : state) {
    auto decoded = PackDecode(packed);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(picture.pixels.size()));
  state.counters["input_bytes"] = static_cast<double>(packed.size());
}

BENCHMARK(BM_PackDecodeRawPixels);

}  // namespace
}  // namespace keldor
