// One entry per decoder that reads bytes nobody vouches for. The libFuzzer
// targets in tools/fuzz call these, and the corpus replay test runs the saved
// inputs through the same functions, so a reproducer stays a regression test.
// An entry must never crash, hang or touch memory outside its buffers,
// whatever the input, and where it states a property (a round trip, an
// agreement with a reference) it aborts with a message when that fails.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace keldor::testing {

// Larger inputs are cut here: they only slow a run down, the formats have
// nothing that needs more to be reached.
inline constexpr size_t kMaxFuzzInputSize = size_t{1} << 20;

// PackDecode on the bytes as given; what it decodes must equal the
// byte-by-byte reference reading.
void FuzzPackDecode(std::span<const uint8_t> input);

// DecodePdt, then ConvertPdt in each of the three picture modes. No cap on
// the size a header claims: the decoder's own bound keeps the work in
// proportion to the input.
void FuzzPdt(std::span<const uint8_t> input);

// The bytes as a package file: ParsePackageIndex, PackageFile::Open and
// every check of VerifyPackage, bodies unpacked included. A package that
// verifies clean must give every entry at its unpacked size.
void FuzzPackage(std::span<const uint8_t> input);

// The bytes, repeated to a body of one MiB, as the one entry of a package
// whose index claims the most such a body could unpack to: opened, verified
// and its head read as list, verify and extract do. Run with a low
// -malloc_limit_mb, it shows that the memory taken follows what the stream
// yields, never the claim (a claim is reserved only once the stream has
// given a thirty-second of it).
void FuzzPackageMemory(std::span<const uint8_t> input);

// The bytes as a PACL archive through the member walk.
void FuzzPacl(std::span<const uint8_t> input);

// The bytes as a CG-mode data file through ReadCgmData.
void FuzzCgm(std::span<const uint8_t> input);

// The bytes as a PACL archive of pictures (kind PDTF): every member through
// PackDecode and the picture conversion.
void FuzzPdtArchive(std::span<const uint8_t> input);

// Members made from the bytes, written by our PACL writer and read back by
// the member walk: the same names (upper-cased) and data, in order.
void FuzzPaclRoundTrip(std::span<const uint8_t> input);

// A picture made from the bytes, written by our PDT writer in both forms
// (palette form when it has few enough colours) and decoded: the same
// pixels and mask.
void FuzzPdtRoundTrip(std::span<const uint8_t> input);

// The bytes as a settings file: no crash, and settings that pass never hold
// a TITLESTR or FILENAME that leaves its folder, nor a FILE that leaves the
// game folder.
void FuzzSettings(std::span<const uint8_t> input);

// The bytes as an entry name through extract's file-name rule: the result
// is never empty, "." or "..", holds no separator and stays in its folder.
void FuzzExtractName(std::span<const uint8_t> input);

// The bytes as Shift-JIS through our CP932 table, and as UTF-8 and UTF-16
// the other way: a separator comes out only where the text has one of its
// own (never from a trail byte or a carried form); names carried for
// Windows come back whole; the shown form of UTF-8 equals the plain one
// wherever that exists; the form for UTF-8 file systems is UTF-8.
void FuzzCp932(std::span<const uint8_t> input);

// The bytes as a PACL archive, looked into by its index (as `init` does)
// and walked (as a conversion does): every member the walk hands on stands
// among the heads, in the same order, its head the start of its data.
void FuzzPaclIndex(std::span<const uint8_t> input);

struct FuzzTarget {
  std::string_view name;  // also the corpus folder tests/fuzz_corpus/<name>
  void (*run)(std::span<const uint8_t> input);
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"pack_decode", FuzzPackDecode},
    {"pdt", FuzzPdt},
    {"package", FuzzPackage},
    {"package_memory", FuzzPackageMemory},
    {"pacl", FuzzPacl},
    {"cgm", FuzzCgm},
    {"pdtf", FuzzPdtArchive},
    {"pacl_round_trip", FuzzPaclRoundTrip},
    {"pdt_round_trip", FuzzPdtRoundTrip},
    {"settings", FuzzSettings},
    {"extract_name", FuzzExtractName},
    {"cp932", FuzzCp932},
    {"pacl_index", FuzzPaclIndex},
};

}  // namespace keldor::testing
