/*
 * Writes a settings text to a temporary file, reads it with a captured console and gathers all
 * that came back in one outcome.
 */
#include "support/settings_text.h"

#include "support/fake_platform.h"
#include "support/temp_folder.h"

namespace keldor::testing {

// Ends with a line break, so a test can append further lines directly.
std::string SettingsHead(const std::string& title, const std::string& file_name) {
  return "[KELDORSET]\nTITLESTR=" + title + "\nFILENAME=" + file_name + "\nRUNVERS=1601\nGRPBITS=16\nMSKBITS=8\n";
}

SettingsOutcome ReadSettingsText(const std::string& kcf) {
  TempFolder folder;
  const std::string path = folder.Write("game.kcf", kcf);
  SettingsOutcome outcome;
  StringConsole console;
  Result<SettingsRead> read = ReadSettings(path, console);
  outcome.ok = static_cast<bool>(read);
  if (read) {
    outcome.settings = read->settings;
    outcome.header = read->header;
    outcome.diagnosis.problems = read->problems;
    outcome.diagnosis.warnings = read->warnings;
  } else {
    // On failure the settings and header keep their defaults; the console text is kept either way.
    outcome.diagnosis.reason = read.error();
  }
  outcome.console = console.text();
  return outcome;
}

}  // namespace keldor::testing
