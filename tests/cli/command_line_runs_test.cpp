// The program's run forms beyond the plain ones: the interactive run with
// its choices given as arguments, and what a batch run says on standard error.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/messages.h"
#include "base/text_format.h"
#include "platform/chosen_paths.h"
#include "platform/game_paths.h"
#include "platform/program_folder.h"
#include "support/run_program.h"
#include "support/settings_text.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

using testing::Quote;
using testing::RunKeldor;
using testing::TempFolder;

const std::string kSettings = testing::SettingsHead();

TEST(InteractiveArguments, SettingsAndGameFolderSkipBothDialogs) {
  TempFolder temp;
  auto kcf = temp.Write("demo.kcf", kSettings);
  std::filesystem::create_directories(temp.path() + "empty");
  // A folder without GAMEEXE.INI: the run stops before it writes anything.
  auto result = RunKeldor(Quote(kcf) + " " + Quote(temp.path() + "empty"));
  EXPECT_TRUE(result.out.starts_with(std::string(messages::kTitleLine) + "Version 0.7\n\n\n  Demo / DEMO.PAK\n"))
      << result.out;
  EXPECT_EQ(result.out.find(messages::kChooseSettingsPrompt), std::string::npos);
  EXPECT_EQ(result.out.find(FormatText(messages::kChooseFolderPromptFormat, "Demo")), std::string::npos);
  EXPECT_NE(result.out.find("  GAMEEXE.INI is not in '"), std::string::npos);
  // The key wait stays, as in every interactive run.
  EXPECT_TRUE(result.out.ends_with(std::string(messages::kNotInstalled) + messages::kPressAnyKey)) << result.out;
}

TEST(InteractiveArguments, AnythingElseIsAnArgumentError) {
  TempFolder temp;
  auto kcf = temp.Write("demo.kcf", kSettings);
  const std::pair<std::string, std::string> cases[] = {
      {Quote(temp.path() + "missing.kcf"), "missing.kcf"},
      {Quote(kcf) + " " + Quote(temp.path() + "no-such-folder"), "no-such-folder"},
      {Quote(kcf) + " " + Quote(temp.path()) + " third", "third"},
  };
  for (const auto& [arguments, named] : cases) {
    auto result = RunKeldor(arguments);
    EXPECT_EQ(result.exit_status, 2) << arguments;
    EXPECT_EQ(result.out, "") << arguments;
    EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
  }
}

TEST(InteractiveArguments, OutputGoesWhereTheUserLooks) {
#ifdef _WIN32
  EXPECT_EQ(InteractiveOutputBase(), ProgramFolder());
#else
  EXPECT_EQ(InteractiveOutputBase(), std::filesystem::current_path().string() + "/");
#endif
}

// Standard output keeps the conversion's own lines; the reason is said once,
// on standard error, so a terminal shows it once.
TEST(BatchDiagnostics, SettingsReasonOnStandardErrorOnly) {
  TempFolder temp;
  auto kcf = temp.Write("demo.kcf", std::string("[KELDORSET]\nTITLESTR=Demo\nFILENAME=DEMO.PAK\nRUNVERS=1601\n"));
  temp.Write("game/GAMEEXE.INI", std::string());
  auto result =
      RunKeldor("convert " + Quote(kcf) + " " + Quote(temp.path() + "game") + " -o " + Quote(temp.path() + "out"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.out.ends_with(std::string("Version 0.7\n\n") + messages::kSettingsError)) << result.out;
  EXPECT_EQ(result.out.find("GRPBITS 0 is not"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "keldor: GRPBITS 0 is not 8 or 16\n");
}

// A folder the disk will not make is a failed run (1), not a mistyped
// command line (2): it once exited 2, against the one set of exit codes.
TEST(BatchDiagnostics, OutputFolderThatCannotBeMadeFailsTheRun) {
  TempFolder temp;
  auto kcf = temp.Write("demo.kcf", kSettings);
  temp.Write("game/GAMEEXE.INI", std::string());
  temp.Write("file", std::string("a file, not a folder"));
  auto result =
      RunKeldor("convert " + Quote(kcf) + " " + Quote(temp.path() + "game") + " -o " + Quote(temp.path() + "file/out"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.err.starts_with("keldor: output folder '")) << result.err;
}

TEST(BatchDiagnostics, ProblemsSummaryAndStrict) {
  TempFolder temp;
  auto kcf = temp.Write("demo.kcf", kSettings + "TYPE_00=NORM\nFILE_00=MISSING.DAT\n");
  temp.Write("game/GAMEEXE.INI", std::string());
  const std::string arguments =
      "convert " + Quote(kcf) + " " + Quote(temp.path() + "game") + " -o " + Quote(temp.path() + "out");
  const std::string problem = "keldor: item 00 (NORM 'MISSING.DAT'): 'MISSING.DAT' cannot be opened: not found\n";

  auto lenient = RunKeldor(arguments);
  // The full path, in the form the system gives for the output folder.
  const std::string package =
      AbsoluteFolderPath(temp.path() + "out").value_or("?") + "Demo" + kPathSeparator + "DEMO.PAK";
  const std::string summary = "keldor: wrote '" + package + "': 0 entries, 0 bytes in, 64 bytes out, 1 problem\n";
  EXPECT_EQ(lenient.exit_status, 0);
  EXPECT_EQ(lenient.err, problem + summary);

  auto strict = RunKeldor(arguments + " --strict");
  EXPECT_EQ(strict.exit_status, 1);
  EXPECT_EQ(strict.err, problem + summary +
                            "keldor: --strict: problems were found, so the run fails; the package was still written\n");
  EXPECT_TRUE(std::filesystem::exists(package));
}

#ifndef _WIN32
// A Japanese game copied to Linux (or written from a Mac or a CD) names its
// files with 〜 ‖ − where Windows has ～ ∥ －; the settings' Shift-JIS codes
// find them either way, and the run has nothing to report.
TEST(BatchRun, FileNamesInEitherUnicodeFormConvertWithoutProblems) {
  TempFolder temp;
  auto kcf = temp.Write("demo.kcf", kSettings +
                                        "TYPE_00=NORM\nFILE_00=WAVE\\a\x81\x60"
                                        "b.WAV\n"
                                        "TYPE_01=NORM\nFILE_01=WAVE\\c\x81\x60"
                                        "d.WAV\n"
                                        "TYPE_02=NORD\nFILE_02=TEXT\\*.TXT\n");
  temp.Write("game/GAMEEXE.INI", std::string());
  temp.Write(
      "game/WAVE/a\xE3\x80\x9C"
      "b.WAV",
      std::string("1"));  // 〜 U+301C
  temp.Write(
      "game/WAVE/c\xEF\xBD\x9E"
      "d.WAV",
      std::string("2"));  // ～ U+FF5E
  temp.Write(
      "game/TEXT/e\xE2\x80\x96"
      "f.TXT",
      std::string("3"));  // ‖ U+2016
  temp.Write(
      "game/TEXT/g\xE2\x88\x92"
      "h.TXT",
      std::string("4"));  // − U+2212
  auto result =
      RunKeldor("convert " + Quote(kcf) + " " + Quote(temp.path() + "game") + " -o " + Quote(temp.path() + "out"));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_NE(result.err.find(": 4 entries, 4 bytes in, "), std::string::npos) << result.err;
  EXPECT_TRUE(result.err.ends_with(", 0 problems\n")) << result.err;
  EXPECT_NE(result.out.find("  Add 'e\x81\x61"
                            "f.TXT'\n  Add 'g\x81\x7C"
                            "h.TXT'\n"),
            std::string::npos);
}
#endif

}  // namespace
}  // namespace keldor
