/*
 * Drives ConvertGame and WaitForKey with a scripted user interface and a console that records
 * text, then checks that text, the package bytes and the folders left on disk. SetUp lays out a
 * scene that converts without error: settings with no items, a game folder and an output base. A
 * test changes one part of the scene before it runs the conversion, so the outcome can be traced
 * to that change. Both calls write to the same console, so the expected text reaches from the
 * banner to the key prompt.
 */
#include "convert/conversion_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/messages.h"
#include "platform/game_paths.h"
#include "support/fake_platform.h"
#include "support/settings_text.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

using testing::ReadFileBytes;
using testing::ScriptedUserInterface;
using testing::StringConsole;
using testing::TempFolder;

constexpr char kBanner[] = "AVG32 Data Converter for 'Pomelo for Zaurus/PocketPC'\nVersion 0.7\n\n";
// Holds no TYPE or FILE lines, so a run on it alone stores nothing. Tests that need items append
// them to this text.
const std::string kSettings = testing::SettingsHead();
constexpr char kEcho[] = "\n  Demo / DEMO.PAK\n  RunVer:3216A  CmpVer: 2  GrpBit:16  MskBit: 8\n\n";

class ConversionRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One test also calls SetUp itself, so each value that a failure case changes has to be set
    // again here.
    ui_.settings_file = temp_.Write("demo.kcf", kSettings);
    temp_.Write("game/GAMEEXE.INI", std::string("[x]\n"));
    ui_.game_folder = temp_.path() + "game/";
    ui_.keys = {'a'};
    // The base must exist beforehand, because a run makes only the title's folder below it.
    std::filesystem::create_directories(temp_.path() + "prog");
  }

  int Run() { return RunConversionFrom(temp_.path() + "prog/"); }

  // The base has to end with a separator, since the title's folder name is joined straight onto
  // it. ConvertGame's own result is dropped here: callers judge the run by its text and files, and
  // get the key's value back.
  int RunConversionFrom(const std::string& output_base) {
    ConvertGame(console_, ui_, RunSetup{output_base, true});
    return WaitForKey(console_, ui_);
  }

  // Fits only runs that ask for the settings file and end in WaitForKey, because it puts both
  // prompts around the given text.
  std::string Expected(const std::string& after_banner) const {
    return std::string(kBanner) + messages::kChooseSettingsPrompt + after_banner + messages::kPressAnyKey;
  }

  TempFolder temp_;
  StringConsole console_;
  ScriptedUserInterface ui_;
};

TEST_F(ConversionRunTest, EmptyItemListMakesAHeaderOnlyPackage) {
  EXPECT_EQ(Run(), 'a');
  // The closing message names the package; the line after it tells where it is.
  const std::string package_path = temp_.path() + "prog/Demo" + kPathSeparator + "DEMO.PAK";
  EXPECT_EQ(console_.text(),
            Expected(kEcho + FormatText(messages::kChooseFolderPromptFormat, "Demo") +
                     FormatText(messages::kFinishedFormat, "DEMO.PAK") + "  Package: " + package_path + "\n"));
  std::vector<uint8_t> package = ReadFileBytes(temp_.path() + "prog/Demo/DEMO.PAK");
  // Stops the test on a wrong size, since the checks below index into these bytes.
  ASSERT_EQ(package.size(), 64u);
  // The version is stored low byte first: 0x41 and 0x06 give 65 + 6 * 256 = 1601.
  EXPECT_EQ(package[8] | package[9] << 8, 1601);
  EXPECT_EQ(package[10], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&package[32])), "Demo");
  // The temporary store must be gone once the package is complete.
  EXPECT_FALSE(std::filesystem::exists(temp_.path() + "prog/Demo/tmp.dat"));

  // A second run finds the folder made and makes the package anew.
  console_.Clear();
  // A different key shows that the second result comes from this run and not from the first.
  ui_.keys = {'b'};
  EXPECT_EQ(Run(), 'b');
  EXPECT_TRUE(console_.text().find(FormatText(messages::kFinishedFormat, "DEMO.PAK")) != std::string::npos);
}

TEST_F(ConversionRunTest, EachFailurePrintsOneMessageThenWaits) {
  struct Case {
    const char* description;
    std::function<void()> arrange;
    // Leaves out the banner, the settings prompt and the key prompt, which Expected adds.
    std::string after_banner;
  };
  // Failures after the settings were read show the echo and the folder prompt first; the two
  // earlier ones show neither.
  const std::string folder_prompt = kEcho + FormatText(messages::kChooseFolderPromptFormat, "Demo");
  const Case cases[] = {
      {"settings dialog cancelled", [this] { ui_.settings_file.reset(); }, messages::kCancelled},
      {"settings broken", [this] { temp_.Write("demo.kcf", std::string("[KELDORSET]\n")); },
       std::string("  TITLESTR is missing or empty\n") + messages::kSettingsError},
      {"folder dialog cancelled", [this] { ui_.game_folder.reset(); }, folder_prompt + messages::kCancelled},
      {"no GAMEEXE.INI", [this] { ui_.game_folder = temp_.path(); },
       folder_prompt + "  GAMEEXE.INI is not in '" + temp_.path() + "'\n" + messages::kNotInstalled},
  };
  for (const Case& c : cases) {
    // Undoes the previous case, such as a reset settings path or an overwritten demo.kcf. The
    // console is not part of SetUp and is cleared separately.
    SetUp();
    console_.Clear();
    c.arrange();
    EXPECT_EQ(Run(), 'a') << c.description;
    EXPECT_EQ(console_.text(), Expected(c.after_banner)) << c.description;
    // The output folder may be made only after the settings and the game folder have been
    // accepted. The cases share one temporary folder, so a folder left by one would also fail
    // those after it.
    EXPECT_FALSE(std::filesystem::exists(temp_.path() + "prog/Demo")) << c.description;
  }
}

TEST_F(ConversionRunTest, GameExeIniIsFoundInAnyCase) {
  std::filesystem::rename(temp_.path() + "game/GAMEEXE.INI", temp_.path() + "game/gameexe.ini");
  Run();
  EXPECT_TRUE(std::filesystem::exists(temp_.path() + "prog/Demo/DEMO.PAK"));
}

TEST_F(ConversionRunTest, OutputFolderThatCannotBeMade) {
  EXPECT_EQ(RunConversionFrom(temp_.path() + "missing/"), 'a');
  // Compares only the end of the text, because the reason before it is worded by the system.
  EXPECT_TRUE(console_.text().ends_with(std::string(messages::kCreateFailed) + messages::kPressAnyKey));
  // The system's reason comes just before the error line.
  const std::string reason = "  the output folder '" + temp_.path() + "missing/Demo' cannot be made: ";
  EXPECT_NE(console_.text().find(reason), std::string::npos) << console_.text();
}

TEST_F(ConversionRunTest, UnknownKindEndsTheItemList) {
  // Neither x nor y exists in the game folder. The lower-case norm ends the list at item 0, so the
  // valid NORM after it is not tried either.
  temp_.Write("demo.kcf", kSettings + "TYPE_00=norm\nFILE_00=x\nTYPE_01=NORM\nFILE_01=y\n");
  Run();
  EXPECT_EQ(console_.text().find("Converting"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(temp_.path() + "prog/Demo/DEMO.PAK").size(), 64u);
}

// Keeps apart what is written as Shift-JIS and what in the system's own form.
class MarkingConsole final : public Console {
 public:
  void Write(std::string_view text) override { text_ += "[" + std::string(text) + "]"; }
  void WriteNative(std::string_view text) override { text_ += "<" + std::string(text) + ">"; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

TEST_F(ConversionRunTest, GameFolderIsShownInTheSystemsFormAndOnlyTheSettingsPartIsConverted) {
  temp_.Write("demo.kcf", kSettings + "TYPE_00=NORM\nFILE_00=GAMEEXE.INI\n");
  MarkingConsole console;
  ConvertGame(console, ui_, RunSetup{temp_.path() + "prog/", true});
  // Three writes make up this line: the word and the settings' file name go through Write, while
  // the folder between them goes through WriteNative. Joining them into one write would break the
  // match.
  EXPECT_NE(console.text().find("[Converting ]<" + *ui_.game_folder + ">[GAMEEXE.INI (NORM)\n]"), std::string::npos)
      << console.text();
  EXPECT_NE(console.text().find("<  Package: " + temp_.path() + "prog/Demo" + kPathSeparator + "DEMO.PAK\n>"),
            std::string::npos);
}

TEST_F(ConversionRunTest, AnsweredChoicesHaveNoPrompt) {
  RunSetup setup{temp_.path() + "prog/", true};
  setup.settings_answered = true;
  ConvertGame(console_, ui_, setup);
  // The echo follows the banner directly, with no settings prompt between. The folder prompt
  // stays, because only the settings were marked as answered.
  EXPECT_TRUE(console_.text().starts_with(std::string(kBanner) + kEcho +
                                          FormatText(messages::kChooseFolderPromptFormat, "Demo")))
      << console_.text();
  EXPECT_EQ(console_.text().find(messages::kChooseSettingsPrompt), std::string::npos);
}

TEST_F(ConversionRunTest, KeyWaitEndsOnTheFirstNonZeroValue) {
  // A zero is skipped, so {0, 59} gives 59, while {224, 72} ends at 224 and does not wait for 72.
  // With no key to read the result is -1.
  const std::pair<std::deque<int>, int> cases[] = {
      {{'a'}, 97}, {{3}, 3}, {{0, 59}, 59}, {{224, 72}, 224}, {{}, -1},
  };
  for (const auto& [keys, status] : cases) {
    console_.Clear();
    ui_.keys = keys;
    EXPECT_EQ(WaitForKey(console_, ui_), status);
    EXPECT_EQ(console_.text(), messages::kPressAnyKey);
  }
}

}  // namespace
}  // namespace keldor
