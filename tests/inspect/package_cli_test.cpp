// The built program as a user runs it: list, verify and extract on packages
// our builder made, their output, and their exit status.
#include <gtest/gtest.h>

#include <sstream>

#include "inspect/png_export.h"
#include "package/package_format.h"
#include "support/package_files.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace keldor {
namespace {

using testing::Quote;
using testing::TempFolder;

// Empty lines in the middle stay as empty strings, so the fixed indexes used below count them too.
// The newline that ends the text adds no extra element, so back() is the last line printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<uint8_t> Text(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(PackageCli, ListShowsTheHeaderAndEveryRecordAsTheBuilderWroteIt) {
  TempFolder scratch;
  // Made from a 64x40 source and held at half that size, which is why its row below must say
  // 32x20; the mask asked for here gives the "with mask".
  auto picture = testing::MakeReducedImage(
      64, 40, [](uint32_t x, uint32_t) { return uint16_t(x); }, true);
  auto built = testing::BuildTestPackage(
      scratch.path(),
      {{"zeta.txt", Text("last by name, first added")}, {"BG.PDT", picture}, {"alpha.dat", std::vector<uint8_t>(5000)}},
      "GAME.PAK", testing::TestHeader("List Test"));

  testing::ProgramResult run = testing::RunKeldor("list " + Quote(built.path));
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto lines = Lines(run.out);
  // Five lines before the heading, the heading, three rows and the total make ten. Stopping here
  // keeps the fixed indexes below inside the vector.
  ASSERT_GE(lines.size(), 10u) << run.out;
  EXPECT_EQ(lines[1], "  Title: List Test");
  EXPECT_EQ(lines[2], "  RunVer:3216A  CmpVer: 2  GrpBit:16  MskBit: 8");  // as the settings echo has it
  EXPECT_EQ(lines[3], "  Entries: 3");

  // The table: a heading and one row per record, in index order, columns aligned.
  const size_t heading = 5;
  EXPECT_EQ(lines[heading].substr(0, 7), "#  Name");
  // One past the "t" of "Offset", the right edge of the column: the numbers are right-aligned to
  // it.
  const size_t offset_end = lines[heading].find("Offset") + 6;
  for (size_t i = 0; i < built.index.size(); ++i) {
    const std::string& row = lines[heading + 1 + i];
    SCOPED_TRACE(row);
    const PackageEntry& entry = built.index[i];
    // The space after the name keeps a longer name that merely starts with this one from passing.
    EXPECT_TRUE(row.starts_with(std::to_string(i) + "  " + entry.name_text() + " "));
    std::string offset = std::to_string(entry.offset);
    // One comma is enough while offsets stay below 1,000,000: 5160 becomes "5,160", and 160 stays
    // as it is.
    if (offset.size() > 3) offset.insert(offset.size() - 3, ",");
    EXPECT_EQ(row.substr(offset_end - offset.size(), offset.size()), offset);
    EXPECT_EQ(row[offset_end], ' ');
  }
  EXPECT_TRUE(lines[heading + 1].ends_with("  data"));                     // ALPHA.DAT
  EXPECT_TRUE(lines[heading + 2].ends_with("  picture 32x20 with mask"));  // BG.PDT
  EXPECT_TRUE(lines[heading + 3].ends_with("  data"));                     // ZETA.TXT
  EXPECT_TRUE(lines.back().starts_with("Total: 3 entries")) << lines.back();
}

TEST(PackageCli, ExitStatusSaysWhetherAllIsWell) {
  TempFolder scratch;
  auto built = testing::BuildTestPackage(scratch.path(), {{"A.TXT", Text("aaaa")}});
  const std::string good = Quote(built.path);
  const std::string garbage = scratch.path() + "garbage.pak";
  testing::WriteFileForTests(garbage, Text("KELDOR\0\0 but nothing after it"));
  const std::string folder = Quote(scratch.path() + "x");
  const std::string png_folder = Quote(scratch.path() + "png");

  struct Case {
    std::string arguments;
    int status;
  };
  // The order matters, since the cases share one scratch folder: the first extract puts A.TXT into
  // x, so the second is refused with 1 and the third needs --force. The PNG case has its own
  // folder, so no A.TXT already there can change its status. Unusable arguments, a missing package
  // among them, give 2; a package that opens but is no good gives 1.
  const Case cases[] = {
      {"verify " + good, 0},
      {"verify --deep " + good, 0},
      {"extract " + good + " " + folder, 0},
      {"extract " + good + " " + folder, 1},  // A.TXT exists already
      {"extract --force " + good + " " + folder, 0},
      {"extract " + good + " " + png_folder + " --png", PngExportAvailable() ? 0 : 2},
      {"verify " + Quote(garbage), 1},
      {"list " + Quote(garbage), 1},
      {"extract " + Quote(garbage) + " " + folder, 1},
      {"list", 2},
      {"extract " + good, 2},
      {"verify " + good + " extra", 2},
      {"list " + Quote(scratch.path() + "missing.pak"), 2},
  };
  for (const Case& c : cases) {
    testing::ProgramResult run = testing::RunKeldor(c.arguments);
    // A mismatch does not stop the loop, so the message carries the arguments and both outputs to
    // tell which case failed.
    EXPECT_EQ(run.exit_status, c.status) << c.arguments << "\n" << run.out << run.err;
  }
}

}  // namespace
}  // namespace keldor
