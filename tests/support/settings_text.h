// Settings files as tests write them, and one reading of such a text with
// everything the reader says about it.
#pragma once

#include <string>
#include <vector>

#include "settings/settings.h"

namespace keldor::testing {

// The keys every settings file needs, with valid values and no items.
std::string SettingsHead(const std::string& title = "Demo", const std::string& file_name = "DEMO.PAK");

// What the reader said about a file: the broken rule, and the findings.
struct SettingsDiagnosis {
  std::string reason;
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
};

struct SettingsOutcome {
  bool ok = false;
  std::string console;
  ConversionSettings settings;
  SettingsDiagnosis diagnosis;
  PackageHeader header = PackageHeader::WithMagic();
};

// Writes the text to a settings file in a fresh folder and reads it back.
SettingsOutcome ReadSettingsText(const std::string& kcf);

}  // namespace keldor::testing
