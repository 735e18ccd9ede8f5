// Extract: names from the package are hostile input. Whatever they hold,
// every file lands directly inside the target folder, none overwrites
// another, and each holds its entry's data.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "inspect/extract_names.h"
#include "inspect/package_commands.h"
#include "support/fake_platform.h"
#include "support/package_files.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

namespace fs = std::filesystem;
using testing::StringConsole;
using testing::TempFolder;

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(SafeFileName, TurnsEveryHostileNameIntoOneHarmlessName) {
  struct Case {
    std::string name;
    std::string safe;
  };
  const Case cases[] = {
      {"BG01.PDT", "BG01.PDT"},
      {"..", "__"},
      {".", "_"},
      {"", "_"},
      {"../../ETC", ".._.._ETC"},
      {"..\\..\\WIN.INI", ".._.._WIN.INI"},
      {"C:EVIL", "C_EVIL"},
      {"/ABS", "_ABS"},
      {"A\x01"
       "B\x7F",
       "A_B_"},
      {"TAB\tNL\n", "TAB_NL_"},
      {"Q?*<>|\"", "Q______"},
      {"TRAIL. ", "TRAIL__"},
      {"CON", "_CON"},
      {"NUL.TXT", "_NUL.TXT"},
      {"COM1.DAT", "_COM1.DAT"},
      {"CONFIG.SYS", "CONFIG.SYS"},
      // Windows opens the device for these as well.
      {"CON .TXT", "_CON .TXT"},
      {"conin$", "_conin$"},
      {"CONOUT$.LOG", "_CONOUT$.LOG"},
      {"LPT0", "_LPT0"},
      {"CONIN", "CONIN"},
      // Shift-JIS characters are kept whole, also those ending in 0x5C;
      // a lone lead byte before a separator does not hide the separator.
      {"\x83\x5C.TXT", "\x83\x5C.TXT"},
      {"\x95\x5C\x8E\xA6", "\x95\x5C\x8E\xA6"},
      {"\x83/X", "\x83_X"},
      {"\x83", "\x83"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.name), c.safe) << "name: " << c.name;
}

TEST(UniqueNames, NumbersEqualNamesBeforeTheExtension) {
  UniqueNames names;
  EXPECT_EQ(names.Claim("A.TXT"), "A.TXT");
  EXPECT_EQ(names.Claim("A.TXT"), "A~2.TXT");
  EXPECT_EQ(names.Claim("a.txt"), "a~3.txt");  // Windows would not tell them apart
  EXPECT_EQ(names.Claim("A~2.TXT"), "A~2~2.TXT");
  EXPECT_EQ(names.Claim("NOEXT"), "NOEXT");
  EXPECT_EQ(names.Claim("NOEXT"), "NOEXT~2");
  EXPECT_EQ(names.Claim(".HIDDEN"), ".HIDDEN");
  EXPECT_EQ(names.Claim(".HIDDEN"), ".HIDDEN~2");
  // A picture needs room for its PNG as well.
  EXPECT_EQ(names.Claim("P.PDT.PNG"), "P.PDT.PNG");
  EXPECT_EQ(names.Claim("P.PDT", ".png"), "P~2.PDT");
  EXPECT_EQ(names.Claim("P~2.PDT.png"), "P~2.PDT~2.png");
}

TEST(ExtractCommand, HostileNamesStayInsideTheFolderAndNeverCollide) {
  TempFolder scratch;
  // The builder keeps at most 15 bytes of each name and upper-cases ASCII.
  const std::vector<testing::TestEntry> entries = {
      {"../ESCAPE.TXT", Bytes("dot-dot")},
      {"..", Bytes("parent")},
      {"SUB/FILE", Bytes("slash")},
      {"SUB\\FILE", Bytes("backslash")},
      {"C:\\WINDOWS", Bytes("drive")},
      {"CTRL\x01\x1B", Bytes("control")},
      {"SAME.TXT", Bytes("first")},
      {"same.txt", Bytes("second")},
      {"SAME.TXT", Bytes("third")},
      {"/ABSOLUTE", Bytes("absolute")},
      {"\x83\x5C\x83\x74\x83\x67", Bytes("soft")},
      // Found under node: the file system there read the first as "../E",
      // and the two lone lead bytes as one name, "Extracted 15 of 15".
      {"\x80\x80\x80n\x80\x80\x80n\x80\x80\x80oE", Bytes("stray bytes")},
      {"\x81", Bytes("lone lead 81")},
      {"\x82", Bytes("lone lead 82")},
      {"\x85\x5C", Bytes("unassigned code, trail 5C")},
  };
  auto built = testing::BuildTestPackage(scratch.path(), entries);
  ASSERT_FALSE(built.path.empty());
  const fs::path target = scratch.path() + "a/deep/target";

  StringConsole out, err;
  ASSERT_EQ(ExtractPackageCommand({built.path, target.string(), false}, {out, err}), kExitOk)
      << out.text() << err.text();

  // Nothing but the package beside the target tree, nothing below it but files.
  // Compared in one form: a listing on Windows writes "\" where the test wrote "/".
  auto same_form = [](const fs::path& path) { return path.lexically_normal().generic_wstring(); };
  std::set<std::wstring> outside;
  for (const auto& item : fs::recursive_directory_iterator(scratch.path())) {
    const fs::path relative = item.path().lexically_normal().lexically_relative(target.lexically_normal());
    const bool inside = !relative.empty() && *relative.begin() != "..";
    if (!inside && item.is_regular_file()) outside.insert(same_form(item.path()));
  }
  EXPECT_EQ(outside, std::set<std::wstring>{same_form(built.path)});

  std::multiset<std::string> contents;
  std::map<std::string, std::string> files;
  for (const auto& item : fs::directory_iterator(target)) {
    ASSERT_TRUE(item.is_regular_file()) << item.path();
    std::vector<uint8_t> data = testing::ReadFileBytes(item.path());
    files[item.path().filename().string()] = std::string(data.begin(), data.end());
    contents.insert(std::string(data.begin(), data.end()));
  }
  std::multiset<std::string> expected;
  for (const auto& entry : entries) expected.insert(std::string(entry.data.begin(), entry.data.end()));
  EXPECT_EQ(contents, expected) << "every entry once, none overwritten";
  EXPECT_EQ(files["SAME.TXT"], "first");
  EXPECT_EQ(files["SAME~2.TXT"], "second");
  EXPECT_EQ(files["SAME~3.TXT"], "third");
  EXPECT_EQ(files["__"], "parent");
  EXPECT_EQ(files["CTRL__"], "control");
}

TEST(ExtractCommand, ArgumentsThatCannotBeUsed) {
  TempFolder scratch;
  auto built = testing::BuildTestPackage(scratch.path(), {{"A", Bytes("a")}});
  testing::WriteFileForTests(scratch.path() + "plain", "a file, not a folder");
  StringConsole out, err;
  CommandOutput output{out, err};
  EXPECT_EQ(ExtractPackageCommand({scratch.path() + "missing.pak", scratch.path(), false}, output), kExitUsage);
  EXPECT_EQ(ListPackageCommand(scratch.path(), output), kExitUsage);  // a folder is no package
}

// An output folder that cannot be made (a file stands in its way) is the
// disk refusing, not a mistyped command: it exited with the usage status,
// against what the exit codes promise.
TEST(ExtractCommand, AFolderThatCannotBeMadeIsAFailureWithTheSystemsReason) {
  TempFolder scratch;
  auto built = testing::BuildTestPackage(scratch.path(), {{"A", Bytes("a")}});
  testing::WriteFileForTests(scratch.path() + "plain", "a file, not a folder");
  StringConsole out, err;
  CommandOutput output{out, err};
  EXPECT_EQ(ExtractPackageCommand({built.path, scratch.path() + "plain/below", false}, output), kExitFailure);
  const std::string start = "keldor: folder '" + scratch.path() + "plain/below' cannot be created (";
  EXPECT_TRUE(err.text().starts_with(start) && err.text().size() > start.size() + 2 && err.text().ends_with(")\n"))
      << err.text();
}

}  // namespace
}  // namespace keldor
