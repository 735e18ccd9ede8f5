/*
 * Turns a scrambled, packed CG-mode file into one package entry, and can tell from a short prefix
 * whether a file qualifies. Both paths XOR the bytes behind the header with the same table, then
 * apply the same PACK header and size checks, so a change to one must be matched in the other. The
 * storing path then decodes into a new buffer and hands it to the sink.
 */
#include "gamedata/cgm_data.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/ascii_case.h"
#include "base/byte_reader.h"
#include "gamedata/cgm_scramble_table.h"
#include "gamedata/entry_name.h"
#include "gamedata/pack_decode.h"

namespace keldor {

namespace {

// The table index counts from the body's first byte and wraps every 256: file offsets 32 and 288
// both use entry 0. The span must therefore start at the body.
void Descramble(std::span<uint8_t> body) {
  for (size_t j = 0; j < body.size(); ++j) body[j] ^= kCgmScrambleTable[j & 0xFF];
}

}  // namespace

bool IsStorableCgmData(std::span<const uint8_t> head, uint64_t file_size) {
  if (!ByteReader(head).HasBytesAt(0, kCgmMagic) || file_size <= kCgmHeaderSize) return false;
  // Keeps the unsigned subtraction below from wrapping.
  if (head.size() <= kCgmHeaderSize) return false;
  std::array<uint8_t, kCgmCheckSize - kCgmHeaderSize> body_start{};
  const size_t present = std::min(head.size() - kCgmHeaderSize, body_start.size());
  std::copy_n(head.begin() + kCgmHeaderSize, present, body_start.begin());
  Descramble(std::span<uint8_t>(body_start).first(present));
  std::optional<PackHeader> header = ReadPackHeader(std::span<const uint8_t>(body_start).first(present));
  // Judged by the whole body's size, not the 16 bytes at hand: with a packed size of 100 or more,
  // a 100-byte body may claim up to 8 * 100 + 4096 = 4896 bytes.
  return header && PackSizeIsPlausible(*header, static_cast<size_t>(file_size - kCgmHeaderSize));
}

void ReadCgmData(ReaderContext& context, std::string_view path) {
  std::optional<std::vector<uint8_t>> contents = ReadWholeFile(context, path);
  if (!contents) return;
  const std::string name = UpperAsciiCopy(EntryNameOf(path));
  if (!ByteReader(*contents).HasBytesAt(0, kCgmMagic)) {
    ReportProblem(context, ProblemKind::kWrongFormat, FormatText("'%s' is not a CG-mode file", name.c_str()), name);
    return;
  }
  if (contents->size() <= kCgmHeaderSize) {
    ReportProblem(context, ProblemKind::kEntrySkipped,
                  FormatText("Skip '%s': no body behind its %zu-byte header", name.c_str(), kCgmHeaderSize), name,
                  name);
    return;
  }

  std::span<uint8_t> body = std::span<uint8_t>(*contents).subspan(kCgmHeaderSize);
  Descramble(body);
  std::optional<PackHeader> header = ReadPackHeader(body);
  if (!header) {
    ReportProblem(context, ProblemKind::kEntrySkipped, FormatText("Skip '%s': its body is not PACK data", name.c_str()),
                  name, name);
    return;
  }
  // Must come before the allocation, whose size is the file's own claim.
  if (!PackSizeIsPlausible(*header, body.size())) {
    ReportProblem(context, ProblemKind::kEntrySkipped,
                  FormatText("Skip '%s': its PACK header claims %u bytes, more than its %zu bytes can hold",
                             name.c_str(), header->unpacked_size, body.size()),
                  name, name);
    return;
  }

  // Decoded straight behind the header, so the entry is one buffer of its final length.
  std::optional<std::vector<uint8_t>> entry = TryAllocate(kCgmHeaderSize + uint64_t{header->unpacked_size});
  if (!entry) {
    ReportOutOfMemory(context, name, name, kCgmHeaderSize + uint64_t{header->unpacked_size});
    return;
  }
  std::copy_n(contents->begin(), kCgmHeaderSize, entry->begin());
  const PackDecodeEnd end = PackDecodeInto(body, *header, std::span<uint8_t>(*entry).subspan(kCgmHeaderSize));
  if (!end.complete()) {
    ReportProblem(context, ProblemKind::kZerosFilled,
                  FormatText("'%s': its body is damaged: ", name.c_str()) + PackDamage(end), name, name);
  }
  // Frees the file's bytes before the sink runs; body dangles from here on.
  contents.reset();
  context.package.AddEntry(name, *entry);
}

}  // namespace keldor
