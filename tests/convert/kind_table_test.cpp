/*
 * Checks the table that ties each kind of item to its reader, first by the order of its rows and
 * then through a whole conversion. The conversion builds a small game with one item each for NORM,
 * NORD, PACL and CGMF, runs ConvertGame on it and compares both the progress text and the entries
 * read back from the package.
 */
#include "convert/kind_table.h"

#include <gtest/gtest.h>

#include <string>

#include "base/messages.h"
#include "convert/conversion_run.h"
#include "support/cgm_writer.h"
#include "support/pack_writer.h"
#include "support/pacl_writer.h"
#include "support/reader_harness.h"

namespace keldor {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(KindTable, HoldsTheReadersOfThisBuildInOrder) {
  testing::ReaderHarness h;
  ConversionSettings settings;
  std::vector<std::string_view> kinds;
  for (const KindRow& row : MakeKindTable(h.context, settings)) kinds.push_back(row.kind);
  // Picture kinds go between PACL and CGMF.
  ASSERT_GE(kinds.size(), 4u);
  // The first three places are fixed and the last is taken from the back, so picture kinds can be
  // added between them without changing this test.
  EXPECT_EQ(kinds[0], "NORM");
  EXPECT_EQ(kinds[1], "NORD");
  EXPECT_EQ(kinds[2], "PACL");
  EXPECT_EQ(kinds.back(), "CGMF");
}

TEST(KindTable, RunConvertsEveryKindOfGameData) {
  testing::TempFolder temp;
  const std::string game = temp.path() + "game/";
  testing::WriteFileForTests(game + "GAMEEXE.INI", "#CAPTION=\"test\"\n");
  // Stored with capitals while the settings say dat\seen.txt, so the lookup must ignore case and
  // accept backslashes.
  testing::WriteFileForTests(game + "Dat/Seen.txt", "scenario");
  // Written before A.WAV on purpose: the wildcard item must list its files by name, not in the
  // order they were made.
  testing::WriteFileForTests(game + "Wav/b.wav", "b");
  testing::WriteFileForTests(game + "Wav/A.WAV", "a");
  // The member is packed from 300 equal bytes. An entry of 300 bytes later shows that the reader
  // unpacked it.
  const Bytes archive = testing::WritePaclArchive({{"se01.wav", testing::PackCompress(Bytes(300, 5))}});
  testing::WriteFileForTests(game + "Arc.pak", archive);
  testing::WriteFileForTests(game + "Dat/CgMode.dat", testing::WriteCgmFile({}, Bytes(40, 9)));
  // The last item is spelled norm, which ends the list. Were it accepted, seen.txt would be
  // converted a second time and both comparisons below would fail.
  testing::WriteFileForTests(temp.path() + "game.kcf",
                             "[KELDORSET]\r\nTITLESTR=Readers\r\nFILENAME=READERS.PAK\r\nRUNVERS=1601\r\n"
                             "GRPBITS=16\r\nMSKBITS=8\r\n"
                             "TYPE_00=NORM\r\nFILE_00=dat\\seen.txt\r\n"
                             "TYPE_01=NORD\r\nFILE_01=wav\\*.wav\r\n"
                             "TYPE_02=PACL\r\nFILE_02=arc.pak\r\n"
                             "TYPE_03=CGMF\r\nFILE_03=dat\\cgmode.dat\r\n"
                             "TYPE_04=norm\r\nFILE_04=dat\\seen.txt\r\n");

  testing::StringConsole console;
  testing::ScriptedUserInterface ui;
  ui.settings_file = temp.path() + "game.kcf";
  ui.game_folder = game;
  ASSERT_EQ(ConvertGame(console, ui, RunSetup{temp.path(), false}), RunResult::kPackageWritten);

  const std::string& text = console.text();
  // Skips the banner, prompts and settings echo, which are not the subject here.
  const size_t first = text.find("Converting");
  ASSERT_NE(first, std::string::npos);
  // NORM shows the name as the settings spell it and NORD as the disk does, while PACL and CGMF
  // show it in capitals.
  EXPECT_EQ(text.substr(first), "Converting " + game + "dat\\seen.txt (NORM)\n  Add 'seen.txt'\n\n" + "Converting " +
                                    game + "wav\\*.wav (NORD)\n  Add 'A.WAV'\n  Add 'b.wav'\n\n" + "Converting " +
                                    game + "arc.pak (PACL)\n  Add 'SE01.WAV'\n\n" + "Converting " + game +
                                    "dat\\cgmode.dat (CGMF)\n  Add 'CGMODE.DAT'\n\n" +
                                    FormatText(messages::kFinishedFormat, "READERS.PAK"));

  auto package = testing::ReadPackageForTests(temp.path() + "Readers/READERS.PAK");
  ASSERT_TRUE(package.has_value());
  std::vector<std::pair<std::string, size_t>> entries;
  for (const auto& entry : package->entries) entries.emplace_back(entry.name, entry.data.size());
  // Entries come back in capitals and in name order, not in the order of the items: SEEN.TXT was
  // added first and stands last. CGMODE.DAT has 72 bytes, 32 more than the 40 of its body.
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, size_t>>{
                         {"A.WAV", 1}, {"B.WAV", 1}, {"CGMODE.DAT", 72}, {"SE01.WAV", 300}, {"SEEN.TXT", 8}}));
}

}  // namespace
}  // namespace keldor
