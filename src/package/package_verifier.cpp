/*
 * Checks an opened package against the form the builder writes and returns every departure as a
 * line of text, so an empty list means that nothing was found. VerifyPackage runs the checks in a
 * fixed order, first on the header and index already in memory, then on the bodies read from the
 * file, and joins their lists. A problem found by one check does not stop the next, so each must
 * cope with an index that an earlier one has faulted. Both body checks take their entries from
 * EntriesWithOwnBody, which keeps overlapping records from multiplying the work.
 */
#include "package/package_verifier.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <deque>
#include <thread>

#include "base/ascii_case.h"
#include "base/shift_jis.h"
#include "base/text_format.h"
#include "package/compression_pipeline.h"

namespace keldor {

namespace {

// In Shift-JIS these bytes are whole characters by themselves, so DisplayEntryName keeps them
// although they lie outside ASCII.
bool IsHalfWidthKatakana(uint8_t byte) { return byte >= 0xA1 && byte <= 0xDF; }

// i counts from 0 and must be below entries.size(). The position tells records with equal names
// apart.
std::string EntryLabel(const PackageIndex& index, size_t i) {
  return FormatText("entry %zu '%s'", i, DisplayEntryName(index.entries[i]).c_str());
}

// A text field as the builder leaves it: the text, a NUL, zeros to the end.
bool IsNulPadded(std::span<const uint8_t> field) {
  auto nul = std::find(field.begin(), field.end(), uint8_t{0});
  // A field with no NUL fails, while a field of zeros alone passes; CheckPackageHeader therefore
  // tests for an empty title separately.
  return nul != field.end() && std::all_of(nul, field.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

std::string DisplayEntryName(const PackageEntry& entry) {
  std::string text;
  std::string name = entry.name_text();
  // Steps by whole characters, so the second byte of a pair is never judged alone: in Shift-JIS it
  // may be 0x5C, which is a backslash in ASCII.
  for (size_t i = 0; i < name.size(); i += CharacterLength(name, i)) {
    uint8_t byte = static_cast<uint8_t>(name[i]);
    if (CharacterLength(name, i) == 2) {
      text += name.substr(i, 2);
    } else if ((byte >= 0x20 && byte < 0x7F) || IsHalfWidthKatakana(byte)) {
      text += static_cast<char>(byte);
    } else {
      // A byte 0x07 comes out as the four characters \x07.
      text += FormatText("\\x%02X", byte);
    }
  }
  return text;
}

std::vector<std::string> CheckPackageHeader(const PackageHeader& header) {
  std::vector<std::string> problems;
  if (!IsValidRunvers(header.RUNVERS)) {
    problems.push_back(FormatText("header: RUNVERS %d is outside %s", header.RUNVERS, RunversRange(" to ").c_str()));
  }
  if (header.CmpVer != kCmpVer) problems.push_back(FormatText("header: CmpVer is %d, not 2", header.CmpVer));
  if (!IsValidGrpbits(header.GRPBITS)) {
    problems.push_back(FormatText("header: GRPBITS %d is neither 8 nor 16", header.GRPBITS));
  }
  if (!IsValidMskbits(header.MSKBITS)) {
    problems.push_back(FormatText("header: MSKBITS %d is none of 1, 2, 4, 8", header.MSKBITS));
  }
  if (std::any_of(header.reserved.begin(), header.reserved.end(), [](uint8_t b) { return b != 0; })) {
    // The last reserved byte is 18 + 14 - 1 = 31, just before the title.
    problems.push_back(FormatText("header: the reserved bytes %zu to %zu are not all zero", kHeaderReservedOffset,
                                  kHeaderReservedOffset + header.reserved.size() - 1));
  }
  if (header.TITLESTR[0] == 0) {
    problems.push_back("header: TITLESTR is empty");
  } else if (!IsNulPadded(header.TITLESTR)) {
    problems.push_back("header: TITLESTR is not a text of at most 31 bytes followed by zeros");
  }
  return problems;
}

std::vector<std::string> CheckIndexRecords(const PackageIndex& index) {
  std::vector<std::string> problems;
  for (size_t i = 0; i < index.entries.size(); ++i) {
    const PackageEntry& entry = index.entries[i];
    if (entry.tag != kEntryTag) {
      problems.push_back(FormatText("%s: tag is %u, not 2", EntryLabel(index, i).c_str(), entry.tag));
    }
    // The length is 15 + 1, the whole field: a name that fills all 16 bytes has no NUL and fails.
    if (!IsNulPadded(std::span<const uint8_t>(entry.name.data(), kEntryNameLength + 1))) {
      problems.push_back(EntryLabel(index, i) + ": the name is not a text of at most 15 bytes followed by zeros");
    }
    // The text ends at the first NUL, so letters behind it count as bad padding and not as lower
    // case.
    std::string name = entry.name_text();
    if (std::any_of(name.begin(), name.end(), IsLowerAscii)) {
      problems.push_back(EntryLabel(index, i) + ": the name has lower-case letters");
    }
  }
  return problems;
}

std::vector<std::string> CheckIndexOrder(const PackageIndex& index) {
  std::vector<std::string> problems;
  for (size_t i = 1; i < index.entries.size(); ++i) {
    // Comparing neighbours is enough to prove the whole order. Equal names pass, since neither is
    // less than the other; A, C, B, D gives one line, for B.
    if (EntryNameLess(index.entries[i], index.entries[i - 1])) {
      problems.push_back(FormatText("index out of order: %s stands after %s", EntryLabel(index, i).c_str(),
                                    EntryLabel(index, i - 1).c_str()));
    }
  }
  return problems;
}

std::vector<std::string> CheckBodyLayout(const PackageIndex& index) {
  std::vector<std::string> problems;
  const uint64_t start = index.bodies_start();
  const uint64_t file_end = index.file_size;

  struct Span {
    uint64_t begin;
    uint64_t end;
    size_t entry;
  };
  std::vector<Span> spans;
  for (size_t i = 0; i < index.entries.size(); ++i) {
    const PackageEntry& entry = index.entries[i];
    // Added in 64 bits: offset 0xFFFFFFFF with a size of 1 would wrap to 0 in 32 bits and seem to
    // end inside the file.
    const uint64_t end = uint64_t{entry.offset} + entry.packed_size;
    if (entry.offset < start) {
      problems.push_back(FormatText("%s: the body at offset %u starts before the end of the index (%llu)",
                                    EntryLabel(index, i).c_str(), entry.offset, Ull(start)));
      // Such a body takes no part in the sweep below, so bytes it covers behind the index can also
      // be reported as belonging to no body.
      continue;
    }
    if (end > file_end) {
      problems.push_back(FormatText("%s: the body (%u bytes at offset %u) runs past the end of the file (%llu bytes)",
                                    EntryLabel(index, i).c_str(), entry.packed_size, entry.offset, Ull(file_end)));
    }
    // A body cut off by the end of the file still covers what is there, so
    // a truncated file is one problem, not two.
    if (entry.offset < file_end || entry.packed_size == 0) spans.push_back({entry.offset, std::min(end, file_end), i});
  }

  std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  // The sweep keeps the end of the region covered so far. With two entries the index ends at 128;
  // bodies 128-200 and 190-250 in a file of 300 bytes give an overlap at 190, then 50 bytes at
  // offset 250 that belong to no body.
  uint64_t covered = start;
  // Points into spans, which must not change while the sweep runs.
  const Span* previous = nullptr;
  for (const Span& span : spans) {
    if (span.begin > covered) {
      problems.push_back(
          FormatText("%llu bytes at offset %llu belong to no body", Ull(span.begin - covered), Ull(covered)));
    } else if (span.begin < covered && previous != nullptr) {
      problems.push_back(FormatText("%s: the body at offset %llu overlaps the body of %s, which ends at %llu",
                                    EntryLabel(index, span.entry).c_str(), Ull(span.begin),
                                    EntryLabel(index, previous->entry).c_str(), Ull(covered)));
    }
    // A body lying wholly within an earlier one moves neither value, so a later overlap still
    // names the body that reaches furthest.
    if (span.end >= covered) {
      covered = span.end;
      previous = &span;
    }
  }
  // With no entries covered is still 64, so anything behind the header is reported here.
  if (covered < file_end) {
    problems.push_back(FormatText("%llu bytes at offset %llu, after the last body, belong to no body",
                                  Ull(file_end - covered), Ull(covered)));
  }
  return problems;
}

std::vector<size_t> EntriesWithOwnBody(const PackageIndex& index) {
  std::vector<size_t> by_offset;
  for (size_t i = 0; i < index.entries.size(); ++i) {
    const PackageEntry& entry = index.entries[i];
    const uint64_t end = uint64_t{entry.offset} + entry.packed_size;
    if (entry.offset >= index.bodies_start() && end <= index.file_size) by_offset.push_back(i);
  }
  // Stable, so of several records with the same offset the first in the index comes first, and it
  // is the one kept if their bodies are not empty.
  std::stable_sort(by_offset.begin(), by_offset.end(),
                   [&](size_t a, size_t b) { return index.entries[a].offset < index.entries[b].offset; });
  std::vector<size_t> own;
  uint64_t covered = 0;
  // A skipped body does not advance covered: of 128-200, 190-250 and 200-260 the first and third
  // are kept, because the third overlaps only the one left out.
  for (size_t i : by_offset) {
    const PackageEntry& entry = index.entries[i];
    // An empty body shares no byte, whatever its offset.
    if (entry.offset < covered && entry.packed_size > 0) continue;
    own.push_back(i);
    // The maximum matters for an empty body inside an earlier one: its end lies before covered and
    // must not pull it back.
    covered = std::max(covered, uint64_t{entry.offset} + entry.packed_size);
  }
  // Back from file order to index order, so the callers' messages follow the index.
  std::sort(own.begin(), own.end());
  return own;
}

// Unpacks one body at a time and lets it go before the next, so memory follows the largest entry
// and not the whole package.
std::vector<std::string> CheckBodiesUnpack(PackageFile& package) {
  std::vector<std::string> problems;
  const PackageIndex& index = package.index();
  for (size_t i : EntriesWithOwnBody(index)) {
    const PackageEntry& entry = index.entries[i];
    UnpackedBody body = package.Unpack(entry);
    if (body.status != UnpackStatus::kOk) problems.push_back(EntryLabel(index, i) + ": " + body.problem);
  }
  return problems;
}

std::vector<std::string> CheckBodiesRecompress(PackageFile& package) {
  std::vector<std::string> problems;
  const PackageIndex& index = package.index();
  if (lzo_init() != LZO_E_OK) return {"LZO cannot be initialised: no body was compressed again"};
  // hardware_concurrency may return 0 when the number is unknown; one worker is the least.
  CompressionPipeline pipeline(std::max(1u, std::thread::hardware_concurrency()));
  struct Stored {
    size_t entry;
    std::vector<uint8_t> body;
  };
  // The stored bodies whose compressions are still pending, in the order of submission. The front
  // must always belong to the result TakeOldest gives next, or bodies would be compared with the
  // wrong data.
  std::deque<Stored> waiting;
  // Takes one entry from both queues together; waiting must not be empty.
  auto compare_oldest = [&] {
    Stored stored = std::move(waiting.front());
    waiting.pop_front();
    CompressedBody fresh = pipeline.TakeOldest();
    if (!fresh) {
      problems.push_back(EntryLabel(index, stored.entry) + ": cannot be compressed again: " + fresh.error);
    } else if (*fresh != stored.body) {
      problems.push_back(EntryLabel(index, stored.entry) +
                         ": differs from a fresh LZO1X-999 compression (damaged, or made by another compressor)");
    }
  };
  for (size_t i : EntriesWithOwnBody(index)) {
    const PackageEntry& entry = index.entries[i];
    UnpackedBody data = package.Unpack(entry);
    if (data.status != UnpackStatus::kOk) continue;  // the unpack check has said so
    // Unpack hands back only the data, so the compressed bytes are read again for the comparison.
    auto body = package.ReadBody(entry);
    if (!body) continue;
    while (!pipeline.QueueRoomFor(data.data.size())) compare_oldest();
    waiting.push_back({i, std::move(*body)});
    if (!pipeline.Submit(data.data)) {
      // Nothing was queued for this body, so its record must go too; left in place, it would shift
      // every later comparison by one.
      waiting.pop_back();
      problems.push_back(EntryLabel(index, i) + ": cannot be compressed again: out of memory");
      continue;
    }
    while (pipeline.Full()) compare_oldest();
  }
  while (!pipeline.Empty()) compare_oldest();
  return problems;
}

std::vector<std::string> VerifyPackage(PackageFile& package, bool deep) {
  std::vector<std::string> problems;
  auto append = [&](std::vector<std::string> more) {
    problems.insert(problems.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  append(CheckPackageHeader(package.index().header));
  append(CheckIndexRecords(package.index()));
  append(CheckIndexOrder(package.index()));
  append(CheckBodyLayout(package.index()));
  append(CheckBodiesUnpack(package));
  // Comes after the unpack check, because bodies that do not unpack are passed over there without
  // a message.
  if (deep) append(CheckBodiesRecompress(package));
  return problems;
}

}  // namespace keldor
