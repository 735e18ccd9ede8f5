// One game folder that holds one of each problem a conversion can meet,
// converted in every mode a user has: batch, --strict, --dry-run and the
// interactive run on a terminal. Each mode names the same problems and
// counts them alike, and the packages it writes are the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "base/messages.h"
#include "support/cgm_writer.h"
#include "support/pack_writer.h"
#include "support/pacl_writer.h"
#include "support/pdt_writer.h"
#include "support/run_program.h"
#include "support/settings_text.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace keldor {
namespace {

#ifndef _WIN32
using Bytes = std::vector<uint8_t>;
using testing::Quote;
using testing::RunKeldor;
using testing::TempFolder;

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The archive that holds more members than a package can take: with the
// 6 entries of the items before it, 9 are left out.
constexpr size_t kManyMembers = 32'770;

void WriteGame(const TempFolder& temp) {
  temp.Write("game/GAMEEXE.INI", std::string("[x]\n"));
  temp.Write("game/DATA.TXT", std::string("hello"));
  temp.Write("game/SUB/DATA.TXT", std::string("other"));
  // A member whose name is cut inside ア, and one whose PACK data point 12
  // bytes before the start of their output.
  Bytes bad_reference = {'P', 'A', 'C', 'K', 0, 0, 0, 0};
  bad_reference.resize(16);
  StoreU32(bad_reference, 8, 20);
  StoreU32(bad_reference, 12, 20);
  bad_reference = Concat(bad_reference, {0x80, 'A', 0xC0, 0x00});
  temp.Write("game/ARC.PAC",
             testing::WritePaclArchive({{"ABCDEFGHIJKLMN\x83\x41", {1, 2, 3}}, {"v001.wav", bad_reference}}));
  // A picture of 4 x 2 pixels whose stream stops after 3 of them.
  temp.Write("game/PDT/CUT.PDT", Concat(testing::PdtHeader(false, 4, 2, 0), {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // CG-mode data of 200 bytes whose PACK stream stops after 8.
  testing::PackStreamWriter writer;
  for (uint8_t i = 0; i < 200; ++i) writer.Literal(i);
  Bytes cut_pack = writer.Finish();
  cut_pack.resize(16 + 9);
  StoreU32(cut_pack, 12, 16 + 9);
  temp.Write("game/CGMODE.DAT", testing::WriteCgmFileRaw({}, cut_pack));
  std::vector<testing::PaclMember> many;
  for (size_t i = 0; i < kManyMembers; ++i) many.push_back({"M" + std::to_string(100000 + i), {}});
  temp.Write("game/MANY.PAC", testing::WritePaclArchive(many));
  // Found by hand: opening the pipe waited for ever, and the links were left
  // out without a word.
  std::filesystem::create_directories(temp.path() + "game/ODD");
  mkfifo((temp.path() + "game/ODD/PIPE.DAT").c_str(), 0644);
  (void)symlink("NOWHERE.DAT", (temp.path() + "game/ODD/GONE.DAT").c_str());
  (void)symlink("LOOP.DAT", (temp.path() + "game/ODD/LOOP.DAT").c_str());
}

const std::string kSettings = testing::SettingsHead("Faults", "FAULTS.PAK") +
                              "TYPE_00=NORM\nFILE_00=DATA.TXT\n"
                              "TYPE_01=NORM\nFILE_01=SUB\\DATA.TXT\n"
                              "TYPE_02=NORM\nFILE_02=MISSING.DAT\n"
                              "TYPE_03=NORD\nFILE_03=VOICE\\*.OGG\n"
                              "TYPE_04=PACL\nFILE_04=ARC.PAC\n"
                              "TYPE_05=PDTD\nFILE_05=PDT\\\n"
                              "TYPE_06=CGMF\nFILE_06=CGMODE.DAT\n"
                              "TYPE_07=PACL\nFILE_07=MANY.PAC\n"
                              "TYPE_08=NORD\nFILE_08=ODD\\*.*\n"
                              "COLKEY_00=cut.pdt\n";

// Each problem as every mode names it.
const std::vector<std::string> kProblems = {
    "two entries are named 'DATA.TXT': the handheld finds only one of them",
    "'MISSING.DAT' cannot be opened: not found",
    "VOICE\\' is not there",
    "'ABCDEFGHIJKLMN\x83\x41' is stored as 'ABCDEFGHIJKLMN\x83': a name keeps 15 bytes, and the cut falls inside a "
    "double-byte character",
    "'V001.WAV': a reference points 12 bytes before the start of the output; the 19 bytes from there on are zeros",
    "'CUT.PDT': the picture stream ends 5 pixels early; they are black",
    "'CGMODE.DAT': its body is damaged: the PACK stream ends 192 bytes early; they are zeros",
    "9 entries are left out: a package holds at most 32,767 entries",
    "'PIPE.DAT' cannot be opened: a named pipe, not a file",
    "'GONE.DAT' cannot be opened: a link whose target is not there",
    "'LOOP.DAT' cannot be opened: a link that leads back to itself",
    "COLKEY_00 'cut.pdt' matches no picture of the game, so it changes nothing; did you mean 'CUT.PDT'?",
};

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

void ExpectEveryProblemOnce(const std::string& text, const std::string& line_start) {
  for (const std::string& problem : kProblems) {
    EXPECT_EQ(Occurrences(text, problem), 1u) << problem << "\n" << text.substr(0, 4000);
    EXPECT_NE(text.find(line_start), std::string::npos);
  }
}

struct TerminalRun {
  std::string screen;  // everything the terminal got, line ends as "\n"
  int exit_status = -1;
};

// `keldor ARGUMENTS` with a pseudo-terminal for all three standard streams,
// in the folder given; a key is pressed once the closing prompt shows.
TerminalRun RunOnTerminal(const std::vector<std::string>& arguments, const std::string& folder) {
  TerminalRun run;
  int terminal = -1;
  pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) return run;
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("LC_ALL", "C", 1);
    std::vector<char*> argv{const_cast<char*>(KELDOR_BINARY)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(KELDOR_BINARY, argv.data());
    _exit(127);
  }
  std::string bytes;
  bool pressed = false;
  // The terminal ends lines with "\r\n": the prompt is looked for without its line end.
  const std::string prompt(messages::kPressAnyKey, sizeof messages::kPressAnyKey - 2);
  char buffer[65536];
  ssize_t got;
  // Linux answers EIO once the child's side of the terminal is closed.
  while ((got = read(terminal, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<size_t>(got));
    if (!pressed && bytes.find(prompt) != std::string::npos) {
      pressed = write(terminal, "x", 1) == 1;
    }
  }
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  for (char c : bytes) {
    if (c != '\r') run.screen.push_back(c);
  }
  return run;
}

TEST(ProblemsInEveryMode, NamedAndCountedAlikeAndThePackageUnchanged) {
  TempFolder temp;
  WriteGame(temp);
  const std::string kcf = temp.Write("faults.kcf", kSettings);
  const std::string convert =
      "convert " + Quote(kcf) + " " + Quote(temp.path() + "game") + " -o " + Quote(temp.path() + "batch");

  auto batch = RunKeldor(convert);
  EXPECT_EQ(batch.exit_status, 0) << batch.err;
  ExpectEveryProblemOnce(batch.err, "keldor: item 04 (PACL 'ARC.PAC'): ");
  EXPECT_NE(batch.err.find(", 12 problems\n"), std::string::npos) << batch.err;
  EXPECT_EQ(Occurrences(batch.err, "keldor: "), kProblems.size() + 1);  // and the summary

  auto strict = RunKeldor(convert + " --strict");
  EXPECT_EQ(strict.exit_status, 1);
  ExpectEveryProblemOnce(strict.err, "keldor: settings: COLKEY_00");
  EXPECT_NE(strict.err.find(", 12 problems\nkeldor: --strict: "), std::string::npos) << strict.err;

  auto dry = RunKeldor(convert + " --dry-run");
  EXPECT_EQ(dry.exit_status, 1);
  ExpectEveryProblemOnce(dry.out, "    Problem: 'CUT.PDT'");
  EXPECT_EQ(Occurrences(dry.out, "Problem: "), kProblems.size());
  EXPECT_NE(dry.out.find(", 12 problems; nothing was written\n"), std::string::npos);

  temp.Write("interactive/.keep", std::string());
  TerminalRun interactive = RunOnTerminal({kcf, temp.path() + "game"}, temp.path() + "interactive");
  EXPECT_EQ(interactive.exit_status, 'x');
  ExpectEveryProblemOnce(interactive.screen, "\n  'CUT.PDT': the picture stream");
  // Said after the item that met it, before the blank line that ends the item.
  EXPECT_NE(interactive.screen.find("  Add 'CUT.PDT'\n  'CUT.PDT': the picture stream ends 5 pixels early; they are "
                                    "black\n\n"),
            std::string::npos);
  const std::string count = "  12 problems (8 with data left out or altered, 4 warnings), each named above\n" +
                            FormatText(messages::kFinishedFormat, "FAULTS.PAK");
  EXPECT_NE(interactive.screen.find(count), std::string::npos) << interactive.screen.substr(0, 4000);

  const Bytes package = testing::ReadFileBytes(temp.path() + "batch/Faults/FAULTS.PAK");
  ASSERT_GT(package.size(), 64u);
  EXPECT_EQ(ByteReader(package).U32At(12).value_or(0) & 0xFFFF, 32'767u);
  EXPECT_EQ(testing::ReadFileBytes(temp.path() + "batch/Faults/FAULTS.PAK"),
            testing::ReadFileBytes(temp.path() + "interactive/Faults/FAULTS.PAK"));
}
#endif  // _WIN32

}  // namespace
}  // namespace keldor
