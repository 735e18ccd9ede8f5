// The program as a user runs it: what it prints, what it writes, its exit status.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "base/exit_codes.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "support/run_program.h"
#include "support/settings_text.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

using testing::Quote;
using testing::RunKeldor;
using testing::TempFolder;

// Covers the program from two sides: the guard that turns an escaping exception into a status is
// called in-process with a temporary stream, while the rest runs the built program and checks its
// exit status and output. The conversion tests share these settings, which list no items, and each
// writes them into its own temporary folder first.
const std::string kSettings = testing::SettingsHead();

// What RunReportingInternalErrors writes for the body, and its status.
std::pair<int, std::string> Guarded(const std::function<int()>& body) {
  // The guard writes to a stream it is given, so the test can read its words back from a temporary
  // file, which the system removes on close.
  std::FILE* errors = std::tmpfile();
  const int status = RunReportingInternalErrors(body, errors);
  // A stream open for update must be repositioned between writing and reading; this also returns
  // to the first byte.
  std::rewind(errors);
  std::string text;
  // The int keeps EOF apart from a byte of 0xFF.
  for (int c; (c = std::fgetc(errors)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(errors);
  return {status, text};
}

TEST(InternalError, AnEscapingExceptionIsOneLineAndStatus70) {
  // A body that returns keeps its own status and writes nothing.
  EXPECT_EQ(Guarded([] { return kExitUsage; }), std::make_pair(kExitUsage, std::string()));
  EXPECT_EQ(Guarded([]() -> int { throw std::logic_error("index past the end"); }),
            std::make_pair(kExitInternalError, std::string("keldor: internal error: index past the end\n")));
  EXPECT_EQ(Guarded([]() -> int { throw std::bad_alloc(); }),
            std::make_pair(kExitInternalError, std::string("keldor: internal error: std::bad_alloc\n")));
  // An int has no what(), so fixed words stand in for the reason.
  EXPECT_EQ(Guarded([]() -> int { throw 7; }),
            std::make_pair(kExitInternalError, std::string("keldor: internal error: unknown exception\n")));
}

TEST(CommandLine, VersionAndHelp) {
  auto version = RunKeldor("--version");
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, "keldor 0.7\n");
  auto help = RunKeldor("--help");
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("convert"), std::string::npos);
  EXPECT_EQ(RunKeldor("--no-such-option").exit_status, 2);
  EXPECT_EQ(RunKeldor("convert only-one-argument").exit_status, 2);
}

TEST(CommandLine, ConvertWritesThePackageAndPrintsTheRunWithoutPrompts) {
  TempFolder temp;
  auto kcf = temp.Write("demo.kcf", kSettings);
  // Even an empty GAMEEXE.INI makes the folder count as an installed game.
  temp.Write("game/GAMEEXE.INI", std::string());
  auto result =
      RunKeldor("convert " + Quote(kcf) + " " + Quote(temp.path() + "game") + " -o " + Quote(temp.path() + "out"));
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // The whole output is compared, so a prompt or a key wait would fail here.
  EXPECT_EQ(result.out, std::string("AVG32 Data Converter for 'Pomelo for Zaurus/PocketPC'\nVersion 0.7\n\n") +
                            "\n  Demo / DEMO.PAK\n  RunVer:3216A  CmpVer: 2  GrpBit:16  MskBit: 8\n\n" +
                            FormatText(messages::kFinishedFormat, "DEMO.PAK"));
  // With no items to add, the package is 64 bytes, under a folder named Demo in the output base.
  EXPECT_EQ(std::filesystem::file_size(temp.path() + "out/Demo/DEMO.PAK"), 64u);
}

TEST(CommandLine, ConvertExitStatus) {
  TempFolder temp;
  auto kcf = temp.Write("demo.kcf", kSettings);
  auto broken = temp.Write("broken.kcf", std::string("[KELDORSET]\n"));
  temp.Write("game/GAMEEXE.INI", std::string());
  temp.Write("empty/readme.txt", std::string());

  // The game folder exists, so only the settings path can cause status 2.
  auto missing_settings = RunKeldor("convert " + Quote(temp.path() + "nope.kcf") + " " + Quote(temp.path()));
  EXPECT_EQ(missing_settings.exit_status, 2);
  EXPECT_NE(missing_settings.err.find("nope.kcf"), std::string::npos);
  EXPECT_EQ(missing_settings.out, "");

  auto folder_is_file = RunKeldor("convert " + Quote(kcf) + " " + Quote(kcf));
  EXPECT_EQ(folder_is_file.exit_status, 2);
  EXPECT_NE(folder_is_file.err.find("not a folder"), std::string::npos);

  // Both paths are good here; the settings' content fails, which is status 1, not 2.
  auto bad_settings = RunKeldor("convert " + Quote(broken) + " " + Quote(temp.path() + "game"));
  EXPECT_EQ(bad_settings.exit_status, 1);
  EXPECT_TRUE(bad_settings.out.ends_with(messages::kSettingsError));

  // The readme only makes the folder exist: without GAMEEXE.INI the run starts, then fails with 1.
  auto not_installed = RunKeldor("convert " + Quote(kcf) + " " + Quote(temp.path() + "empty"));
  EXPECT_EQ(not_installed.exit_status, 1);
  EXPECT_TRUE(not_installed.out.ends_with(messages::kNotInstalled));
}

}  // namespace
}  // namespace keldor
