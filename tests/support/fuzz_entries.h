// One entry per decoder that reads bytes nobody vouches for. The libFuzzer
// targets in tools/fuzz call these, and the corpus replay test runs the saved
// inputs through the same functions, so a reproducer stays a regression test.
// An entry must never crash, hang or touch memory outside its buffers,
// whatever the input; what it decodes is thrown away.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace keldor::testing {

// Larger inputs are cut here: they only slow a run down, the formats have
// nothing that needs more to be reached.
inline constexpr size_t kMaxFuzzInputSize = size_t{1} << 20;

// PackDecode on the bytes as given.
void FuzzPackDecode(std::span<const uint8_t> input);

// DecodePdt, then ConvertPdt in each of the three picture modes.
void FuzzPdt(std::span<const uint8_t> input);

// The bytes as a package file: ParsePackageIndex, PackageFile::Open and
// every check of VerifyPackage, bodies unpacked included.
void FuzzPackage(std::span<const uint8_t> input);

// The bytes as a PACL archive through the member walk.
void FuzzPacl(std::span<const uint8_t> input);

// The bytes as a CG-mode data file through ReadCgmData.
void FuzzCgm(std::span<const uint8_t> input);

struct FuzzTarget {
  std::string_view name;  // also the corpus folder tests/fuzz_corpus/<name>
  void (*run)(std::span<const uint8_t> input);
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"pack_decode", FuzzPackDecode}, {"pdt", FuzzPdt}, {"package", FuzzPackage},
    {"pacl", FuzzPacl},              {"cgm", FuzzCgm},
};

}  // namespace keldor::testing
