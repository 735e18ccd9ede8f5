// Writes the seed corpus of every fuzz target into FOLDER/<target>/, made by
// our own format writers so the fuzzers start from well-formed files:
//   make_fuzz_corpus FOLDER
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "gamedata/pack_decode.h"
#include "support/cgm_writer.h"
#include "support/pack_writer.h"
#include "support/package_files.h"
#include "support/pacl_writer.h"
#include "support/pdt_writer.h"
#include "support/temp_folder.h"

namespace {

using namespace keldor::testing;
using Bytes = std::vector<uint8_t>;

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes SampleText() {
  return Text("#MESSAGE 0001 Good morning. Good morning. Good morning!\n#MESSAGE 0002 aaaaaaaaaaaaaaaaaaaaaaaa\n");
}

// A stream whose references overlap their own output and one that reaches
// before the output's start.
Bytes HandMadePack() {
  PackStreamWriter writer;
  writer.Literal('a');
  writer.Literal('b');
  writer.Reference(2, 17);
  writer.Reference(1, 5);
  writer.Reference(4096, 3);
  return writer.Finish();
}

struct Seed {
  std::string target;
  std::string name;
  Bytes bytes;
};

std::vector<Seed> MakeSeeds(const std::string& work) {
  std::vector<Seed> seeds;
  seeds.push_back({"pack_decode", "text.pack", PackCompress(SampleText())});
  seeds.push_back({"pack_decode", "run.pack", PackCompress(Bytes(300, 0x55))});
  seeds.push_back({"pack_decode", "hand_made.pack", HandMadePack()});
  seeds.push_back({"pack_decode", "empty.pack", PackCompress(Bytes{})});

  const PdtPicture with_mask = MakeSamplePicture(8, 6, 1, true);
  const PdtPicture odd = MakeSamplePicture(5, 3, 2, false);
  seeds.push_back({"pdt", "rgb_mask.pdt", EncodePdt24(with_mask)});
  seeds.push_back({"pdt", "rgb_odd.pdt", EncodePdt24(odd)});
  seeds.push_back({"pdt", "palette.pdt", EncodePdtPalette(MakeSamplePicture(10, 7, 3, false, 16))});
  seeds.push_back({"pdt", "palette_mask.pdt", EncodePdtPalette(MakeSamplePicture(6, 4, 4, true, 4))});

  const BuiltPackage package = BuildTestPackage(
      work,
      {{"SEEN.TXT", SampleText()},
       {"BG01.PDT",
        MakeReducedImage(4, 4, [](uint32_t x, uint32_t y) { return PackRgb565(uint8_t(x * 60), 0, uint8_t(y * 60)); })},
       {"EMPTY", {}}});
  seeds.push_back({"package", "three_entries.pak", ReadFileBytes(package.path)});
  // Bodies for the memory target: a real LZO1X stream, a run of zeros (the
  // densest length encoding) and bytes of no stream.
  const Bytes three = ReadFileBytes(package.path);
  const PackageEntry& first = package.index[0];
  seeds.push_back({"package_memory", "lzo_body.bin",
                   Bytes(three.begin() + first.offset, three.begin() + first.offset + first.packed_size)});
  seeds.push_back({"package_memory", "zeros.bin", Bytes(64, 0)});
  seeds.push_back({"package_memory", "noise.bin", Text("KELDOR noise: no LZO1X stream begins like this")});
  const BuiltPackage empty = BuildTestPackage(work, {}, "EMPTY.PAK");
  seeds.push_back({"package", "empty.pak", ReadFileBytes(empty.path)});

  seeds.push_back({"pacl", "members.pac",
                   WritePaclArchive({{"seen.txt", SampleText()},
                                     {"packed.dat", PackCompress(SampleText())},
                                     {"SIXTEEN_BYTES_NM", Text("x")},
                                     {"bg.pdt", EncodePdt24(odd)}})});
  seeds.push_back({"pacl", "empty.pac", WritePaclArchive({})});
  // One member's bytes named twice, and a record whose bytes run past the end.
  Bytes shared = WritePaclArchive({{"a.txt", PackCompress(SampleText())}, {"b.txt", Text("b")}});
  StoreU32(shared, 32 + 32 + 16, 64 + 32);
  seeds.push_back({"pacl_index", "members.pac", seeds[seeds.size() - 2].bytes});
  seeds.push_back({"pacl_index", "shared.pac", shared});

  // ソ表 (trail byte 0x5C), a lone lead byte, an unassigned code with trail
  // 0x5C, a carried form of "\\", stray bytes that a hand-made UTF-8
  // decoder reads as "../", and UTF-8 text.
  seeds.push_back({"cp932", "trail_5c.txt", Text("\x83\x5C\x95\x5C\\x\x81")});
  seeds.push_back({"cp932", "carried.txt", Text("\x85\x5C\x85\x80\x86\x80\x86\x81\x86\x9C/")});
  seeds.push_back({"cp932", "stray.txt", Text("\x80\x80\x80n\x80\x80\x80n\x80\x80\x80oE")});
  seeds.push_back({"cp932", "utf8.txt", Text("\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0 \xF0\x9F\x98\x80")});

  const Bytes header_rest = Text("header carried unchanged");
  seeds.push_back({"cgm", "mode.cgm", WriteCgmFile(header_rest, Bytes(100, 1))});
  seeds.push_back({"cgm", "text.cgm", WriteCgmFile(header_rest, SampleText())});
  seeds.push_back({"cgm", "not_pack.cgm", WriteCgmFileRaw(header_rest, Text("not PACK data at all"))});
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_corpus FOLDER\n");
    return 2;
  }
  const TempFolder work;
  for (const Seed& seed : MakeSeeds(work.path())) {
    WriteFileForTests(std::string(argv[1]) + "/" + seed.target + "/" + seed.name, seed.bytes);
  }
  return 0;
}
