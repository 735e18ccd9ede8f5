// `keldor init` on game folders of many shapes: the settings it writes must
// convert the game, with no edit, to the same entries as settings written by
// hand for that folder.
#include "init/init_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/cp932.h"
#include "init/engine_revisions.h"
#include "init/game_identity.h"
#include "package/package_format.h"
#include "platform/file_handles.h"
#include "platform/folders.h"
#include "support/cgm_writer.h"
#include "support/pack_writer.h"
#include "support/package_reader_for_tests.h"
#include "support/pacl_writer.h"
#include "support/pdt_writer.h"
#include "support/run_program.h"
#include "support/sample_game.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace keldor {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::RunKeldor;
using testing::TempFolder;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A CP932 name as a Japanese install copied to this machine has it on disk.
std::string DiskName(const std::string& cp932) {
#ifdef _WIN32
  return cp932;
#else
  return Cp932ToUtf8(cp932);
#endif
}

std::vector<uint8_t> Picture(uint32_t seed, bool palette = false) {
  testing::PdtPicture picture = testing::MakeSamplePicture(16, 12, seed, seed % 2 == 0, palette ? 200 : 0);
  return palette ? testing::EncodePdtPalette(picture) : testing::EncodePdt24(picture);
}

// Writes files below the game folder; names are CP932, "/" separated.
class GameWriter {
 public:
  explicit GameWriter(std::string game) : game_(std::move(game)) {}
  // Through the platform layer, which makes Japanese names on every system.
  void operator()(const std::string& cp932_path, const std::vector<uint8_t>& bytes) const {
    const std::string path = game_ + DiskName(cp932_path);
    ASSERT_TRUE(CreateFolders(path.substr(0, path.find_last_of('/')))) << path;
    Result<OutputFile> file = OpenOutputFile(path);
    ASSERT_TRUE(file && file->Write(bytes) && file->Close()) << path;
  }
#ifndef _WIN32
  // A socket bound at the path (CP932, "/" separated): a file that is listed
  // but cannot be opened.
  void Socket(const std::string& cp932_path) const {
    const std::string path = game_ + DiskName(cp932_path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path) << path;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    close(fd);  // the socket file stays
  }
  void Pipe(const std::string& cp932_path) const {
    ASSERT_EQ(mkfifo((game_ + DiskName(cp932_path)).c_str(), 0644), 0) << cp932_path;
  }
#endif
  // A symbolic link at the path (CP932, "/" separated) to the target, taken as it is.
  void Link(const std::string& cp932_path, const std::string& target) const {
    std::error_code error;
    fs::create_symlink(target, game_ + DiskName(cp932_path), error);
    ASSERT_FALSE(error) << cp932_path << ": " << error.message();
  }

 private:
  std::string game_;
};

using Entries = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// The one package below the folder. It is copied to a plain name first: its
// folder is named after the title, which a narrow path on Windows may not hold.
std::optional<testing::PackageForTests> FindPackage(const std::string& folder) {
  for (const auto& file : fs::recursive_directory_iterator(folder)) {
    if (file.path().extension() != ".PAK") continue;
    const fs::path copy = fs::path(folder) / "found.pak";
    fs::copy_file(file.path(), copy, fs::copy_options::overwrite_existing);
    return testing::ReadPackageForTests(copy.string());
  }
  return std::nullopt;
}

// Every entry of the one package below the folder, sorted by name and data.
std::optional<Entries> PackageEntries(const std::string& folder) {
  auto package = FindPackage(folder);
  if (!package) return std::nullopt;
  Entries entries;
  for (auto& entry : package->entries) entries.emplace_back(entry.name, std::move(entry.data));
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::optional<Entries> Convert(const std::string& settings, const std::string& game, const std::string& out) {
  auto run = RunKeldor("convert " + Quote(settings) + " " + Quote(game) + " -o " + Quote(out));
  EXPECT_EQ(run.exit_status, 0) << run.err;
  return PackageEntries(out);
}

std::vector<std::string> Names(const Entries& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.first);
  return names;
}

struct GameCase {
  const char* name;
  std::function<void(const GameWriter&)> build;
  std::string hand_items;                 // TYPE_nn / FILE_nn lines, CP932
  std::vector<std::string> init_says;     // pieces of init's console text, CP932
  std::vector<std::string> settings_say;  // pieces of the settings file init writes
};

std::string HandItems(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    text += FormatText("TYPE_%02zu=%s\r\nFILE_%02zu=%s\r\n", i, items[i].first.c_str(), i, items[i].second.c_str());
  }
  return text;
}

const std::vector<uint8_t> kIni = Bytes("#CAPTION=\"Test Game\"\r\n#SEEN_START=0\r\n");

std::vector<uint8_t> Scenario(int number) {
  return testing::PackCompress(
      Bytes("#MESSAGE scene " + std::to_string(number) + " of the test game, again and again"));
}

void FlatGame(const GameWriter& write) {
  write("GAMEEXE.INI", Bytes("#CAPTION = \"Flat Game\"\r\n#REGNAME=\"KEY\\AIR\"\r\n"));
  write("SEEN.TXT", testing::WritePaclArchive({{"SEEN000.TXT", Scenario(0)}, {"SEEN001.TXT", Bytes("plain")}}));
  write("MODE.CGM", testing::WriteCgmFile(Bytes("FLAT"), Bytes("CG table of the flat game")));
  write("A.DAT", Bytes("first data"));
  write("B.DAT", Bytes("second data"));
  write("AVG32.EXE", Bytes("MZ program"));
  write("GAME.ICO", Bytes("icon"));
}

void NestedGame(const GameWriter& write) {
  write("GAMEEXE.INI", kIni);
  write("DATA/SOUND/BGM/ONE.WAV", Bytes("RIFF one"));
  write("DATA/SOUND/BGM/TWO.WAV", Bytes("RIFF two"));
  write("DATA/SOUND/SE/CLICK.OGG", Bytes("OggS click"));
  write("DATA/MISC/X.BIN", Bytes("x"));
  write("DATA/MISC/Y.TXT", Bytes("y"));
}

void PictureGame(const GameWriter& write) {
  write("GAMEEXE.INI", kIni);
  write("PDT/BG.PDT", Picture(1));
  write("PDT/cg.pdt", Picture(2, true));
  write("PDT/LIST.TXT", Bytes("BG CG"));
  write("ARC.PAK",
        testing::WritePaclArchive({{"sky.pdt", testing::PackCompress(Picture(3, true))}, {"SEA.PDT", Picture(4)}}));
  write("MIX.PAK", testing::WritePaclArchive({{"FACE.PDT", Picture(5)}, {"FACE.TXT", Bytes("a face")}}));
  write("LOOSE/PICTURE.BIN", Picture(6));  // a picture the folder reader would not take
  write("TITLE.PDT", Picture(9));          // a picture in the game folder itself
}

void SameNameGame(const GameWriter& write) {
  write("GAMEEXE.INI", kIni);
  write("A/X.DAT", Bytes("x in A"));
  write("B/X.DAT", Bytes("x in B"));
  write("C/LONGNAME_12345_A.DAT", Bytes("long a"));
  write("C/LONGNAME_12345_B.DAT", Bytes("long b"));
}

// 背景 (a folder of pictures), ソフト (its first character ends in 0x5C), 音楽.WAV,
// and a caption of 16 kanji: 32 bytes, one more than a title holds.
const std::string kHaikei = "\x94\x77\x8C\x69";
const std::string kSoft = "\x83\x5C\x83\x74\x83\x67";
const std::string kOngaku = "\x89\xB9\x8A\x79.WAV";
const std::string kKanji16 = [] {
  std::string text;
  for (int i = 0; i < 16; ++i) text += "\x8A\xBF";  // 漢
  return text;
}();

void JapaneseGame(const GameWriter& write) {
  write("GAMEEXE.INI", Bytes("#CAPTION=\"" + kKanji16 + "\"\r\n"));
  write(kHaikei + "/\x8B\xF3.PDT", Picture(7));  // 空.PDT
  write(kHaikei + "/\x8A\x43.PDT", Picture(8));  // 海.PDT
  write(kSoft + "/A.DAT", Bytes("a"));
  write(kSoft + "/B.DAT", Bytes("b"));
  write(kOngaku, Bytes("RIFF music"));
  write("AVG3216M.EXE", Bytes("MZ"));
}

// 150 files that one pattern takes, and 120 folders of one file each.
void CrowdedGame(const GameWriter& write) {
  write("GAMEEXE.INI", kIni);
  for (int i = 0; i < 150; ++i) write(FormatText("MANY/F%03d.X%02d", i, i % 100), Bytes(std::to_string(i)));
  for (int i = 0; i < 120; ++i) write(FormatText("D%03d/G%03d.DAT", i, i), Bytes(std::to_string(i)));
}

std::string CrowdedHandItems() {
  std::vector<std::pair<std::string, std::string>> items{{"NORM", "GAMEEXE.INI"}};
  for (int i = 0; i < 120 && items.size() < 99; ++i) items.push_back({"NORM", FormatText("D%03d\\G%03d.DAT", i, i)});
  items.push_back({"NORD", "MANY\\*"});
  return HandItems(items);
}

// A game folder converted before: its settings, its package, and what an
// interrupted run may leave behind.
void ConvertedBeforeGame(const GameWriter& write) {
  write("GAMEEXE.INI", kIni);
  write("A.DAT", Bytes("data"));
  write("game.kcf", Bytes("[KELDORSET]\r\nTITLESTR=Old\r\n"));
  std::string package(kPackageMagic);
  write("OUT/OLD.BIN", Bytes(package + "a package under another name"));
  write("OUT/tmp.dat", Bytes("compressed bodies"));
  write("OUT/tmp.lock", Bytes("4242 somewhere native\n"));
  write("OUT/GAME.PAK.part", Bytes("half a package"));
}

// A picture archive whose second record points at the first member's bytes:
// its index names three pictures, the reader stores two and says why.
void SharedMemberGame(const GameWriter& write) {
  write("GAMEEXE.INI", kIni);
  std::vector<uint8_t> archive =
      testing::WritePaclArchive({{"A.PDT", Picture(1)}, {"B.PDT", Picture(2)}, {"C.PDT", Picture(3)}});
  const size_t first = testing::PaclRecordPosition(0), second = testing::PaclRecordPosition(1);
  std::copy_n(archive.begin() + static_cast<long>(first + 16), 8, archive.begin() + static_cast<long>(second + 16));
  write("ARC.PAK", archive);
}

// A file one folder deeper than init looks: the folder is named, not passed over.
std::string DeepFolders(size_t depth) {
  std::string path;
  for (size_t i = 1; i <= depth; ++i) path += FormatText("D%02zu\\", i);
  return path;
}

void DeepGame(const GameWriter& write) {
  write("GAMEEXE.INI", kIni);
  write("A.DAT", Bytes("a"));
  std::string deep = DeepFolders(33);
  std::replace(deep.begin(), deep.end(), '\\', '/');
  write(deep + "DEEP.DAT", Bytes("deep"));
}

#ifndef _WIN32
// Links back up the path: one to the game folder itself, one from a
// sub-folder to its parent. Walked without care, the two never end.
void SelfLinkedGame(const GameWriter& write) {
  write("GAMEEXE.INI", kIni);
  write("A.DAT", Bytes("a"));
  write("SUB/B.DAT", Bytes("b"));
  write.Link("SELF", ".");
  write.Link("SUB/UP", "..");
  write.Link("TOP", "..");  // the folder that holds the game folder, as a Wine prefix's link to "/"
}

// A link to a folder of the game: the folder is taken once, by its own name.
void LinkedFolderGame(const GameWriter& write) {
  write("GAMEEXE.INI", kIni);
  write("A.DAT", Bytes("a"));
  write("REAL/V.DAT", Bytes("v"));
  write.Link("VOICE", "REAL");
}

// Entries the system cannot look at: a link to itself, a link to nowhere;
// and one it lists but cannot open, even for root: a socket.
void UnreadableGame(const GameWriter& write) {
  write("GAMEEXE.INI", kIni);
  write("A.DAT", Bytes("a"));
  write.Link("LOOP.DAT", "LOOP.DAT");
  write.Link("GONE", "no such folder");
  write.Socket("SOCK.DAT");
  write.Pipe("PIPE.DAT");  // opening it waited for a writer for ever
}
#endif

const GameCase kGameCases[] = {
    {"Flat",
     FlatGame,
     HandItems({{"NORM", "GAMEEXE.INI"}, {"PACL", "SEEN.TXT"}, {"CGMF", "MODE.CGM"}, {"NORD", "*.DAT"}}),
     {"Item 00 NORM GAMEEXE.INI", "PACL SEEN.TXT", "CGMF MODE.CGM", "NORD *.DAT",
      "Windows programs and documents of no use on the handheld: AVG32.EXE, GAME.ICO", "RUNVERS=1714",
      "FILENAME=AIR.PAK", "TITLESTR=Flat Game"},
     {"TITLESTR=Flat Game\r\n", "RUNVERS=1714\r\n", "GRPBITS=16\r\nMSKBITS=8\r\n", ";GRDAT=", ";COLKEY_00=",
      "; PACL archive, 2 members\r\nTYPE_03=PACL\r\nFILE_03=SEEN.TXT\r\n", ";   AVG32.EXE\r\n"}},
    {"NestedFolders",
     NestedGame,
     HandItems({{"NORM", "GAMEEXE.INI"},
                {"NORD", "DATA\\MISC\\*"},
                {"NORD", "DATA\\SOUND\\BGM\\*.WAV"},
                {"NORM", "DATA\\SOUND\\SE\\CLICK.OGG"}}),
     {"NORD DATA\\MISC\\*:", "NORD DATA\\SOUND\\BGM\\*.WAV", "NORM DATA\\SOUND\\SE\\CLICK.OGG"},
     {"; plain data, 2 files\r\n"}},
    {"PictureFolderAndArchives",
     PictureGame,
     HandItems({{"NORM", "GAMEEXE.INI"},
                {"PDTF", "ARC.PAK"},
                {"PACL", "MIX.PAK"},
                {"NORM", "LOOSE\\PICTURE.BIN"},
                {"PDTD", "PDT\\"},
                {"PDTD", ".\\"},
                {"NORM", "PDT\\LIST.TXT"}}),
     {"PDTF ARC.PAK", "PACL MIX.PAK", "PDTD PDT\\:", "PDTD .\\:", "NORM PDT\\LIST.TXT", "NORM LOOSE\\PICTURE.BIN"},
     {"; PDT pictures, 2 files\r\nTYPE_", "; PACL archive of PDT pictures, 2 members\r\n"}},
    {"SameNameInTwoFolders",
     SameNameGame,
     HandItems({{"NORM", "GAMEEXE.INI"}, {"NORM", "A\\X.DAT"}, {"NORM", "B\\X.DAT"}, {"NORD", "C\\*.DAT"}}),
     {"  Warning: 'A\\X.DAT' and 'B\\X.DAT' would both be stored as 'X.DAT'",
      "  Warning: 'C\\LONGNAME_12345_A.DAT' and 'C\\LONGNAME_12345_B.DAT' would both be stored as 'LONGNAME_12345_'",
      // From the dry run of the items through the conversion's readers and tally.
      "  Warning: item 03 NORD C\\*.DAT: 'LONGNAME_12345_A.DAT' is stored as 'LONGNAME_12345_': a name keeps 15 bytes"},
     {";   'A\\X.DAT' and 'B\\X.DAT' would both be stored as 'X.DAT'",
      "; What a dry run of these items met:\r\n;   item 03 NORD C\\*.DAT: 'LONGNAME_12345_A.DAT' is stored as"}},
    {"JapaneseNames",
     JapaneseGame,
     HandItems({{"NORM", "GAMEEXE.INI"}, {"PDTD", kHaikei + "\\"}, {"NORD", kSoft + "\\*.DAT"}, {"NORM", kOngaku}}),
     {"PDTD " + kHaikei + "\\:", "NORD " + kSoft + "\\*.DAT", "NORM " + kOngaku},
     {"TITLESTR=" + kKanji16.substr(0, 30) + "\r\n", "FILENAME=GAME.PAK\r\n"}},
    {"MoreThan100Items",
     CrowdedGame,
     CrowdedHandItems(),
     {"Item 98 NORM D097\\G097.DAT", "Item 99 NORD MANY\\*:", "  Warning: left out NORM D098\\G098.DAT",
      "a settings file holds at most 100 items"},
     {"TYPE_99=NORD\r\nFILE_99=MANY\\*\r\n", ";   NORM D119\\G119.DAT"}},
    {"SharedArchiveMember",
     SharedMemberGame,
     HandItems({{"NORM", "GAMEEXE.INI"}, {"PDTF", "ARC.PAK"}}),
     {"Item 01 PDTF ARC.PAK: PACL archive of PDT pictures, 3 members",
      "  Warning: item 01 PDTF ARC.PAK: Skip 'B.PDT': its bytes at offset "},
     {";   item 01 PDTF ARC.PAK: Skip 'B.PDT'"}},
    {"OwnOutputsLeftOut",
     ConvertedBeforeGame,
     HandItems({{"NORM", "GAMEEXE.INI"}, {"NORM", "A.DAT"}}),
     {"  Warning: left out game.kcf: a settings file written by KELDOR",
      "  Warning: left out OUT\\OLD.BIN: a package written by KELDOR",
      "  Warning: left out OUT\\tmp.dat: the temporary store", "  Warning: left out OUT\\GAME.PAK.part: a package not",
      "  Warning: left out OUT\\tmp.lock: the lock of a conversion's output folder"},
     {";   game.kcf: a settings file written by KELDOR, no file of the game\r\n"}},
    {"DeeperThanInitLooks",
     DeepGame,
     HandItems({{"NORM", "GAMEEXE.INI"}, {"NORM", "A.DAT"}}),
     {"  Warning: left out " + DeepFolders(33) + ": lies more than 32 folders deep, and init looks no deeper"},
     {";   " + DeepFolders(33) + ": lies more than 32 folders deep"}},
#ifndef _WIN32
    {"LinksBackUpThePath",
     SelfLinkedGame,
     HandItems({{"NORM", "GAMEEXE.INI"}, {"NORM", "A.DAT"}, {"NORM", "SUB\\B.DAT"}}),
     {"  Warning: left out SELF\\: leads back to a folder it lies in",
      "  Warning: left out SUB\\UP\\: leads back to a folder it lies in",
      "  Warning: left out TOP\\: leads back to a folder it lies in"},
     {";   SELF\\: leads back"}},
    // The page never sees a linked folder; init does not follow one either.
    {"LinkedFolderNotFollowed",
     LinkedFolderGame,
     HandItems({{"NORM", "GAMEEXE.INI"}, {"NORM", "A.DAT"}, {"NORM", "REAL\\V.DAT"}}),
     {"  Warning: left out VOICE\\: is a link to a folder, and links are not followed"},
     {";   VOICE\\: is a link to a folder"}},
    {"UnreadableEntries",
     UnreadableGame,
     HandItems({{"NORM", "GAMEEXE.INI"}, {"NORM", "A.DAT"}}),
     {"  Warning: left out LOOP.DAT: cannot be read (a link that leads back to itself)",
      "  Warning: left out GONE: cannot be read (a link whose target is not there)",
      "  Warning: left out SOCK.DAT: cannot be read (a socket, not a file)",
      "  Warning: left out PIPE.DAT: cannot be read (a named pipe, not a file)"},
     {";   LOOP.DAT: cannot be read ("}},
#endif
};

void PrintTo(const GameCase& row, std::ostream* out) { *out << row.name; }

class InitOnGame : public ::testing::TestWithParam<GameCase> {};

TEST_P(InitOnGame, ConvertsToTheEntriesOfHandWrittenSettings) {
  const GameCase& row = GetParam();
  TempFolder temp;
  const std::string game = temp.path() + "game/";
  row.build(GameWriter(game));
  const std::string hand = temp.Write("hand.kcf",
                                      "[KELDORSET]\r\nTITLESTR=Hand\r\nFILENAME=HAND.PAK\r\nRUNVERS=1613\r\n"
                                      "GRPBITS=16\r\nMSKBITS=8\r\n" +
                                          row.hand_items);
  const std::string written = temp.path() + "init.kcf";

  auto init = RunKeldor("init " + Quote(game) + " -o " + Quote(written));
  ASSERT_EQ(init.exit_status, 0) << init.err;
  for (const std::string& piece : row.init_says) EXPECT_NE(init.out.find(piece), std::string::npos) << piece;
  EXPECT_NE(init.out.find("\nWrote "), std::string::npos) << init.out;
  EXPECT_TRUE(init.out.ends_with("init.kcf\n")) << init.out;
  const std::vector<uint8_t> settings = testing::ReadFileBytes(written);
  const std::string text(settings.begin(), settings.end());
  for (const std::string& piece : row.settings_say) EXPECT_NE(text.find(piece), std::string::npos) << piece;
  // Every line ends in CRLF.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));

  auto from_init = Convert(written, game, temp.path() + "out-init");
  auto from_hand = Convert(hand, game, temp.path() + "out-hand");
  ASSERT_TRUE(from_init && from_hand);
  EXPECT_EQ(Names(*from_init), Names(*from_hand));
  EXPECT_TRUE(*from_init == *from_hand);
}

INSTANTIATE_TEST_SUITE_P(GameFolders, InitOnGame, ::testing::ValuesIn(kGameCases),
                         [](const ::testing::TestParamInfo<GameCase>& row) { return std::string(row.param.name); });

// The bundled sample game: the written settings give the entries of the
// bundled settings (GRDAT and COLKEY, which no file can tell, change pictures
// but not names).
TEST(Init, SampleGameGivesTheEntriesOfTheBundledSettings) {
  TempFolder temp;
  const std::string game = temp.path() + "game";
  ASSERT_TRUE(testing::WriteSampleGame(game));
  auto init = RunKeldor("init " + Quote(game) + " -o " + Quote(temp.path() + "sample.kcf"));
  ASSERT_EQ(init.exit_status, 0) << init.err;
  auto from_init = Convert(temp.path() + "sample.kcf", game, temp.path() + "out-init");
  auto bundled = Convert(std::string(KELDOR_SOURCE_DIR) + "/sample/sample.kcf", game, temp.path() + "out-bundled");
  ASSERT_TRUE(from_init && bundled);
  EXPECT_EQ(Names(*from_init), Names(*bundled));
}

// The package's title is the caption cut to 31 bytes, never inside a character.
TEST(Init, TitleIsCutOnACharacterBoundary) {
  TempFolder temp;
  JapaneseGame(GameWriter(temp.path() + "game/"));
  ASSERT_EQ(RunKeldor("init " + Quote(temp.path() + "game") + " -o " + Quote(temp.path() + "j.kcf")).exit_status, 0);
  ASSERT_EQ(RunKeldor("convert " + Quote(temp.path() + "j.kcf") + " " + Quote(temp.path() + "game") + " -o " +
                      Quote(temp.path() + "out"))
                .exit_status,
            0);
  std::optional<testing::PackageForTests> package = FindPackage(temp.path() + "out");
  ASSERT_TRUE(package);
  EXPECT_EQ(package->header.title(), kKanji16.substr(0, 30));
}

TEST(Init, RefusesWhatItCannotDo) {
  TempFolder temp;
  temp.Write("empty/readme.txt", std::string("no game here"));
  temp.Write("game/GAMEEXE.INI", std::string("#CAPTION=\"Game\"\r\n"));
  const std::string kcf = temp.path() + "game.kcf";

  auto not_installed = RunKeldor("init " + Quote(temp.path() + "empty") + " -o " + Quote(kcf));
  EXPECT_EQ(not_installed.exit_status, 1);
  EXPECT_NE(not_installed.err.find("GAMEEXE.INI"), std::string::npos);
  EXPECT_FALSE(fs::exists(kcf));

  EXPECT_EQ(RunKeldor("init").exit_status, 2);
  EXPECT_EQ(RunKeldor("init " + Quote(temp.path() + "missing")).exit_status, 2);

  temp.Write("game.kcf", std::string("keep me"));
  auto exists = RunKeldor("init " + Quote(temp.path() + "game") + " -o " + Quote(kcf));
  EXPECT_EQ(exists.exit_status, 1);
  EXPECT_NE(exists.err.find("--force"), std::string::npos);
  EXPECT_EQ(testing::ReadFileBytes(kcf), Bytes("keep me"));

  auto forced = RunKeldor("init " + Quote(temp.path() + "game") + " -o " + Quote(kcf) + " --force");
  EXPECT_EQ(forced.exit_status, 0) << forced.err;
  EXPECT_NE(testing::ReadFileBytes(kcf), Bytes("keep me"));
}

#ifndef _WIN32
// Opens every named pipe given with both ends once the time is up, so that a
// run which opens one goes on (and fails its checks) instead of waiting for
// ever for a writer.
class PipeRelease {
 public:
  explicit PipeRelease(std::vector<std::string> pipes)
      : waiter_([this, pipes = std::move(pipes)] {
          std::unique_lock lock(mutex_);
          if (done_.wait_for(lock, std::chrono::seconds(10), [this] { return finished_; })) return;
          for (const std::string& pipe : pipes) fds_.push_back(open(pipe.c_str(), O_RDWR | O_NONBLOCK));
        }) {}
  ~PipeRelease() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    waiter_.join();
    for (int fd : fds_) close(fd);
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::vector<int> fds_;
  std::thread waiter_;
};

// The output is asked about without opening it: what is no file is refused
// with its kind, also under --force, and a file that may be written but not
// read exists all the same.
TEST(Init, RefusesAnOutputThatIsNoFile) {
  TempFolder temp;
  temp.Write("game/GAMEEXE.INI", std::string("#CAPTION=\"Game\"\r\n"));
  const std::string pipe = temp.path() + "pipe.kcf";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  fs::create_directories(temp.path() + "folder.kcf");
  const PipeRelease release({pipe});
  const struct {
    std::string output;
    std::string kind;
  } rows[] = {{pipe, "a named pipe"}, {temp.path() + "folder.kcf", "a folder"}, {"/dev/null", "a device"}};
  for (const auto& row : rows) {
    for (const char* force : {"", " --force"}) {
      auto init = RunKeldor("init " + Quote(temp.path() + "game") + " -o " + Quote(row.output) + force);
      EXPECT_EQ(init.exit_status, 1) << row.output << force;
      EXPECT_NE(init.err.find("'" + row.output + "' is " + row.kind + ", not a file"), std::string::npos)
          << row.output << force << ": " << init.err;
    }
  }

  const std::string write_only = temp.Write("write-only.kcf", std::string("keep me"));
  fs::permissions(write_only, fs::perms::owner_write);
  auto kept = RunKeldor("init " + Quote(temp.path() + "game") + " -o " + Quote(write_only));
  fs::permissions(write_only, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(kept.exit_status, 1);
  EXPECT_NE(kept.err.find("exists already"), std::string::npos) << kept.err;
  EXPECT_EQ(testing::ReadFileBytes(write_only), Bytes("keep me"));
}
#endif

class DiscardingConsole final : public Console {
 public:
  void Write(std::string_view text) override { out += text; }
  std::string out;
};

#ifndef _WIN32
// A folder the system refuses to open is named with its reason. Root opens
// every folder, so there the test has nothing to show.
TEST(Init, NamesAFolderItCannotOpen) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  TempFolder temp;
  temp.Write("game/GAMEEXE.INI", std::string("#CAPTION=\"Game\"\r\n"));
  temp.Write("game/SHUT/A.DAT", std::string("a"));
  fs::permissions(temp.path() + "game/SHUT", fs::perms::none);
  auto init = RunKeldor("init " + Quote(temp.path() + "game") + " -o " + Quote(temp.path() + "g.kcf"));
  fs::permissions(temp.path() + "game/SHUT", fs::perms::owner_all);
  EXPECT_EQ(init.exit_status, 0) << init.err;
  EXPECT_NE(init.out.find("  Warning: left out SHUT\\: cannot be read (" + std::string(std::strerror(EACCES)) + ")"),
            std::string::npos)
      << init.out;
}
#endif

// A package file name that is not its source in upper case says what was cut,
// so that a user looking for the package knows why it is named so.
TEST(Init, SaysWhenItShortensThePackageFileName) {
  struct Case {
    std::optional<std::string> regname;
    std::string folder;
    std::string file_name;
    bool shortened;
  };
  const Case cases[] = {
      {"KEY\\AIR", "folder", "AIR.PAK", false},
      {std::nullopt, "game", "GAME.PAK", false},
      {"Studio\\LongGameName", "folder", "LONGGAME.PAK", true},
      {std::nullopt, "My Game", "MYGAME.PAK", true},
  };
  for (const Case& c : cases) {
    const ChosenName chosen = ChoosePackageFileName(c.regname, c.folder);
    EXPECT_EQ(chosen.value, c.file_name);
    EXPECT_EQ(chosen.reason.find("shortened") != std::string::npos, c.shortened) << chosen.reason;
  }
}

// Without -o the file is named after the game folder, in the current folder.
TEST(Init, DefaultOutputIsTheFolderNameInTheCurrentFolder) {
  TempFolder temp;
  temp.Write("My Game/GAMEEXE.INI", std::string("#CAPTION=\"Game\"\r\n"));
  const fs::path before = fs::current_path();
  fs::current_path(temp.path());
  DiscardingConsole console;
  const int status = RunInitCommand(InitRequest{temp.path() + "My Game", "", false}, console);
  fs::current_path(before);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(temp.path() + "My Game.kcf")) << console.out;
}

#ifndef _WIN32  // the test writes its folder through the C library's narrow names
// A folder whose name ends in ソ (0x83 0x5C): the second byte is no separator.
TEST(Init, FolderNameIsSplitByWholeCharacters) {
  TempFolder temp;
  const std::string name = DiskName("\x83\x5C");
  temp.Write(name + "/GAMEEXE.INI", std::string("#CAPTION=\"Game\"\r\n"));
  const fs::path before = fs::current_path();
  fs::current_path(temp.path());
  DiscardingConsole console;
  const int status = RunInitCommand(InitRequest{temp.path() + name, "", false}, console);
  fs::current_path(before);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(temp.path() + name + ".kcf")) << console.out;
}
#endif

struct RevisionCase {
  const char* name;
  std::optional<std::string> regname;
  std::vector<TopLevelFile> files;
  int16_t runvers;
  std::string reason;
};

const RevisionCase kRevisionCases[] = {
    // The registry name decides, even over an engine program that says otherwise.
    {"ByRegistryName", "KEY\\AIR", {{"AVG3216D.EXE", 100}}, 1714, "#REGNAME KEY\\AIR"},
    {"ByJapaneseRegistryName", std::string("Mebius\\\x90\xE2\x96\x5D"), {}, 1704, "#REGNAME Mebius"},
    {"ByProgramLarger", "OTHER\\GAME", {{"avg3217d.exe", 330000}}, 1714, "avg3217d.exe is 330000 bytes (at least"},
    {"ByProgramSmaller", std::nullopt, {{"AVG3217M.EXE", 309999}}, 1713, "less than 310000"},
    {"ByProgramInItsOrder", std::nullopt, {{"AVG3216D.EXE", 1}, {"AVG3217M.EXE", 400000}}, 1714, "AVG3217M.EXE"},
    {"OtherwiseTheCommonOne", std::nullopt, {{"AVG3216M.EXE", 500000}}, 1613, "AVG3216M.EXE, the most common"},
};

void PrintTo(const RevisionCase& row, std::ostream* out) { *out << row.name; }

class EngineRevisionRule : public ::testing::TestWithParam<RevisionCase> {};

TEST_P(EngineRevisionRule, DecidesAndSaysWhy) {
  const RevisionCase& row = GetParam();
  RevisionChoice choice = ChooseEngineRevision(row.regname, row.files);
  EXPECT_EQ(choice.runvers, row.runvers);
  EXPECT_NE(choice.reason.find(row.reason), std::string::npos) << choice.reason;
}

INSTANTIATE_TEST_SUITE_P(Rules, EngineRevisionRule, ::testing::ValuesIn(kRevisionCases),
                         [](const ::testing::TestParamInfo<RevisionCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace keldor
