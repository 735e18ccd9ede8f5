// Damaged game files: each keeps the bytes the package has always stored for
// it, and gains one counted warning that names the file and what is wrong.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "convert/kind_table.h"
#include "platform/file_handles.h"
#include "platform/game_disk.h"
#include "support/cgm_writer.h"
#include "support/pack_writer.h"
#include "support/pacl_writer.h"
#include "support/pdt_writer.h"
#include "support/reader_harness.h"

namespace keldor {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::ReaderHarness;

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// PACK data of one literal 'A' and then a reference 13 bytes back: 12 bytes
// before the start of an output of 20 bytes.
Bytes PackWithBadReference() {
  Bytes pack = {'P', 'A', 'C', 'K', 0, 0, 0, 0};
  pack.resize(16);
  StoreU32(pack, 8, 20);
  StoreU32(pack, 12, 20);
  return Concat(pack, {0x80, 'A', 0xC0, 0x00});
}

// PACK data of 200 bytes whose stream stops after its first 8 literals.
Bytes CutPack() {
  testing::PackStreamWriter writer;
  for (uint8_t i = 0; i < 200; ++i) writer.Literal(i);
  Bytes pack = writer.Finish();
  pack.resize(16 + 9);
  StoreU32(pack, 12, 16 + 9);
  return pack;
}

#ifdef __GLIBC__
// A file of 100 bytes whose every read fails, as a bad disk makes it fail.
std::FILE* UnreadableFile(off64_t& position) {
  cookie_io_functions_t calls{};
  calls.read = [](void*, char*, size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  calls.seek = [](void* cookie, off64_t* offset, int whence) {
    off64_t& at = *static_cast<off64_t*>(cookie);
    at = whence == SEEK_SET ? *offset : whence == SEEK_CUR ? at + *offset : 100 + *offset;
    *offset = at;
    return 0;
  };
  return fopencookie(&position, "rb", calls);
}
#endif

struct DamageCase {
  const char* name;
  std::function<void(ReaderHarness&)> run;
  std::string warning;
  const char* stored;  // the entry that is still stored; none when left out
};

void ReadItem(ReaderHarness& h, std::string_view kind, const std::string& file) {
  ConversionSettings settings;
  for (const KindRow& row : MakeKindTable(h.context, settings)) {
    if (row.kind == kind) row.read(h.game() + file);
  }
}

const DamageCase kCases[] = {
    {"PictureCutShort",
     [](ReaderHarness& h) {
       // 4 x 2 pixels, a flag byte for eight literals and only three of them.
       h.WriteGameFile("PDT/CUT.PDT", Concat(testing::PdtHeader(false, 4, 2, 0), {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
       ReadItem(h, "PDTD", "PDT\\");
     },
     "'CUT.PDT': the picture stream ends 5 pixels early; they are black", "CUT.PDT"},
    {"PictureReferenceBeforeItsStart",
     [](ReaderHarness& h) {
       // A literal, then a reference 4 pixels back.
       h.WriteGameFile("PDT/REF.PDT", Concat(testing::PdtHeader(false, 4, 2, 0), {0x80, 1, 2, 3, 0x30, 0x00}));
       ReadItem(h, "PDTD", "PDT\\");
     },
     "'REF.PDT': a reference in the picture stream points 3 pixels before the start of the picture; the 7 pixels "
     "from there on are black",
     "REF.PDT"},
    {"CgModeBodyCutShort",
     [](ReaderHarness& h) {
       h.WriteGameFile("CGMODE.DAT", testing::WriteCgmFileRaw({}, CutPack()));
       ReadItem(h, "CGMF", "CGMODE.DAT");
     },
     "'CGMODE.DAT': its body is damaged: the PACK stream ends 192 bytes early; they are zeros", "CGMODE.DAT"},
    {"PackReferenceBeforeTheStart",
     [](ReaderHarness& h) {
       h.WriteGameFile("VOICE.PAK", testing::WritePaclArchive({{"v001.wav", PackWithBadReference()}}));
       ReadItem(h, "PACL", "VOICE.PAK");
     },
     "'V001.WAV': a reference points 12 bytes before the start of the output; the 19 bytes from there on are zeros",
     "V001.WAV"},
#ifdef __GLIBC__
    {"ReadFails",
     [](ReaderHarness& h) {
       off64_t position = 0;
       std::unique_ptr<GameFile> file = SystemGameFile(InputFile{FileHandle(UnreadableFile(position))});
       EXPECT_FALSE(ReadWholeInput(h.context, *file, "SEEN.TXT"));
     },
     "'SEEN.TXT' is left out: only 0 of its 100 bytes could be read (Input/output error)", nullptr},
#endif
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedInput : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedInput, KeepsItsBytesAndWarnsOnce) {
  ReaderHarness h(testing::GameOn::kMemory);
  GetParam().run(h);
  ASSERT_EQ(h.problems.problems.size(), 1u);
  EXPECT_EQ(h.problems.problems[0].what, GetParam().warning);
  testing::PackageForTests package = h.Finish();
  if (GetParam().stored == nullptr) {
    EXPECT_TRUE(package.entries.empty());
  } else {
    ASSERT_EQ(package.entries.size(), 1u);
    EXPECT_EQ(package.entries[0].name, GetParam().stored);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedInput, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DamageCase>& row) { return row.param.name; });

}  // namespace
}  // namespace keldor
