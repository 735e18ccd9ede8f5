// The manual page and the shell completion against the program's own help:
// every command and every option that `--help` shows must be in them. The
// lists come from the help output, so a new option that is not written up
// fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace keldor {
namespace {

using testing::RunKeldor;

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(KELDOR_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The page as a reader sees its words: fonts and escapes removed.
std::string PlainManualPage() {
  std::string page = ReadSource("doc/keldor.1");
  page = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  page = std::regex_replace(page, std::regex(R"(\\e)"), "\\");
  return page;
}

struct HelpText {
  std::vector<std::string> positionals;
  std::vector<std::string> options;   // each name: "-o", "--output"
  std::vector<std::string> commands;  // from "Subcommands:"
};

// Reads CLI11's help layout: a section title ("Options:") and then lines of
// two blanks, the names, blanks and the description.
HelpText ParseHelp(const std::string& text) {
  HelpText help;
  std::istringstream lines(text);
  std::string line;
  std::string section;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] != ' ') {
      section = line;
      continue;
    }
    if (!line.starts_with("  ") || line.size() < 3 || line[2] == ' ') continue;
    std::string names = line.substr(2, line.find(' ', 2) - 2);
    if (section == "Positionals:") {
      help.positionals.push_back(names);
    } else if (section == "Subcommands:") {
      help.commands.push_back(names);
    } else if (section == "Options:") {
      std::istringstream split(names);
      for (std::string name; std::getline(split, name, ',');) help.options.push_back(name);
    }
  }
  return help;
}

HelpText HelpOf(const std::string& command) {
  auto run = RunKeldor(command.empty() ? "--help" : command + " --help");
  EXPECT_EQ(run.exit_status, 0) << command;
  return ParseHelp(run.out);
}

// The page's part about one command: from its ".SS" heading to the next heading.
std::string CommandSection(const std::string& page, const std::string& command) {
  const std::string heading = ".SS \"keldor " + command;
  size_t start = page.find(heading);
  if (start == std::string::npos) return {};
  size_t end = page.find("\n.S", start + heading.size());
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(ManualPage, HasTheSectionsOfAManualPage) {
  const std::string page = PlainManualPage();
  for (const char* section : {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH \"THE SETTINGS FILE\"",
                              ".SH \"EXIT STATUS\"", ".SH FILES", ".SH EXAMPLES"}) {
    EXPECT_NE(page.find(section), std::string::npos) << section;
  }
}

TEST(ManualPage, DescribesEveryCommandWithItsArgumentsAndOptions) {
  const std::string page = PlainManualPage();
  const std::string synopsis = page.substr(0, page.find(".SH DESCRIPTION"));
  HelpText program = HelpOf("");
  ASSERT_FALSE(program.commands.empty());
  for (const std::string& option : program.options) EXPECT_NE(page.find(option), std::string::npos) << option;
  for (const std::string& positional : program.positionals) {
    EXPECT_NE(synopsis.find(positional), std::string::npos) << "keldor " << positional;
  }
  for (const std::string& command : program.commands) {
    const std::string section = CommandSection(page, command);
    EXPECT_FALSE(section.empty()) << "no section \"keldor " << command << "\"";
    EXPECT_NE(synopsis.find("keldor " + command), std::string::npos) << command << " not in the synopsis";
    HelpText help = HelpOf(command);
    for (const std::string& positional : help.positionals) {
      EXPECT_NE(section.find(positional), std::string::npos) << command << " " << positional;
    }
    for (const std::string& option : help.options) {
      if (option == "-h" || option == "--help") continue;  // common to all, described once
      EXPECT_NE(section.find(option), std::string::npos) << command << " " << option;
    }
  }
}

TEST(ShellCompletion, KnowsEveryCommandAndOption) {
  const std::string bash = ReadSource("completion/keldor.bash");
  const std::string zsh = ReadSource("completion/_keldor");
  HelpText program = HelpOf("");
  std::vector<std::string> words = program.options;
  for (const std::string& command : program.commands) {
    words.push_back(command);
    for (const std::string& option : HelpOf(command).options) words.push_back(option);
  }
  for (const std::string& word : words) {
    EXPECT_NE(bash.find(word), std::string::npos) << word << " not in completion/keldor.bash";
    EXPECT_NE(zsh.find(word), std::string::npos) << word << " not in completion/_keldor";
  }
}

}  // namespace
}  // namespace keldor
