/*
 * Builds a small game tree on disk together with the settings text that describes it, through one
 * local helper that turns UTF-8 names into paths, writes the bytes and folds each result into a
 * single success flag. Names on disk stay UTF-8, while the settings and the text and names inside
 * archives go through Sjis first. Pictures come from numbered seeds, so their content is the same
 * on each run.
 */
#include "support/japanese_game.h"

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp932.h"
#include "support/cgm_writer.h"
#include "support/pack_writer.h"
#include "support/pacl_writer.h"
#include "support/pdt_writer.h"

namespace keldor::testing {

namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Text written here as UTF-8, in Shift-JIS as the game and the settings hold it.
std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8).value(); }

// A failure to create the folder is not reported here: the stream then fails to open, the write
// does nothing and the flush returns false.
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

// A small picture of its own for each name, so that a picture stored under
// another picture's name shows in the package.
std::vector<uint8_t> Picture(uint32_t seed, bool palette) {
  // The size grows with the seed, so seed 1 gives 26 by 17 and seed 8 gives 40 by 24; no two seeds
  // share a size.
  const PdtPicture picture = MakeSamplePicture(24 + seed * 2, 16 + seed, seed, seed % 2 == 0, palette ? 200 : 0);
  return palette ? EncodePdtPalette(picture) : EncodePdt24(picture);
}

// Held as UTF-8 and converted as a whole when written. Each TYPE_nn pairs with the FILE_nn of the
// same number.
constexpr std::string_view kSettings =
    "[KELDORSET]\r\n"
    "COMMENTS=日本語の名前のゲーム\r\n"
    "TITLESTR=名前表\r\n"
    "FILENAME=ソ表.PAK\r\n"
    "RUNVERS=1601\r\n"
    "GRPBITS=16\r\n"
    "MSKBITS=8\r\n"
    "GRDAT=アイコン.pdt\r\n"
    "COLKEY_00=ロゴ.PDT\r\n"
    "TYPE_00=NORM\r\nFILE_00=GAMEEXE.INI\r\n"
    "TYPE_01=NORM\r\nFILE_01=ＡＢ\\ＤＡＴＡ.TXT\r\n"
    "TYPE_02=NORM\r\nFILE_02=表示\\ソース.TXT\r\n"
    "TYPE_03=NORM\r\nFILE_03=〜.TXT\r\n"
    "TYPE_04=NORD\r\nFILE_04=テキスト\\*.TXT\r\n"
    "TYPE_05=PACL\r\nFILE_05=シナリオ.TXT\r\n"
    "TYPE_06=PDTD\r\nFILE_06=画像\\ＣＧ\\\r\n"
    "TYPE_07=PDTF\r\nFILE_07=アーカイブ.PAC\r\n"
    "TYPE_08=CGMF\r\nFILE_08=ＭＯＤＥ.CGM\r\n";

}  // namespace

bool WriteJapaneseGame(const std::filesystem::path& folder, const std::filesystem::path& settings) {
  bool ok = true;
  auto write = [&](std::string_view name, const std::vector<uint8_t>& bytes) {
    // WriteFile stands before "&& ok" so that one failure does not stop the later files from being
    // written. The u8string makes the path read the name as UTF-8 whatever the system's narrow
    // encoding is.
    ok = WriteFile(folder / std::filesystem::path(std::u8string(name.begin(), name.end())), bytes) && ok;
  };
  write("GAMEEXE.INI", Bytes("#CAPTION=\"" + Sjis("名前表") + "\"\r\n#CGM_FILE=MODE.CGM\r\n"));
  write("ａｂ/ｄａｔａ.txt", Bytes("full-width, lower case on disk\r\n"));
  write("表示/ソース.TXT", Bytes("0x5C trail bytes in the folder and the file\r\n"));
  write("〜.TXT", Bytes("U+301C on disk, 0x8160 in the settings\r\n"));
  // The number gives each text file its own content, "text 1" to "text 13". Holding both b.TXT and
  // B.TXT needs a file system that tells case apart.
  int n = 0;
  for (std::string_view name : {"Ａ.TXT", "あ.TXT", "ア.TXT", "Ｚ.TXT", "表.TXT", "～.TXT", "b.TXT", "B.TXT", "_.TXT",
                                "ｶﾅ.TXT", "ЖЁ.txt", "ⅰ.TXT", "X.TXTX"}) {
    write("テキスト/" + std::string(name), Bytes("text " + std::to_string(++n) + "\r\n"));
  }
  // One member is packed and the other stored as it is, so both forms are read.
  write("シナリオ.txt", WritePaclArchive({
                            {Sjis("序章.TXT"), PackCompress(Bytes("#MESSAGE " + Sjis("はじまり") + "\r\n"))},
                            {Sjis("ソナタ.TXT"), Bytes("#MESSAGE sonata\r\n")},
                        }));
  uint32_t seed = 0;
  for (std::string_view name : {"空.PDT", "ソラ.pdt", "アイコン.PDT", "ロゴ.PDT", "ｷｬﾗ.PDT", "絵.PDTX"}) {
    ++seed;
    // Seeds 3 and 6 take the palette form, the others the 24-bit one.
    write("画像/ｃｇ/" + std::string(name), Picture(seed, seed % 3 == 0));
  }
  write("アーカイブ.pac", WritePaclArchive({
                              {Sjis("背景.pdt"), PackCompress(Picture(7, true))},
                              {Sjis("表情.PDT"), Picture(8, false)},
                          }));
  write("ｍｏｄｅ.cgm", WriteCgmFile(Bytes("NAMES"), Bytes(Sjis("空.PDT seen=1\r\n"))));
  ok = WriteFile(settings, Bytes(Sjis(kSettings))) && ok;
  return ok;
}

}  // namespace keldor::testing
