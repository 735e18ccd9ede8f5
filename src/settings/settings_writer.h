// The text of a settings file as `keldor init` writes it: Shift-JIS with
// CRLF line ends, a comment above every key and item, the keys named by the
// reader's own table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keldor {

struct SettingsFileDraft {
  struct Value {
    std::string value;
    std::string reason;  // English: how it was chosen, for the comment above the key
  };
  struct Item {
    std::string kind;  // TYPE_nn
    std::string file;  // FILE_nn
    std::string what;  // the comment above it: "PDT pictures, 5 files"
  };

  std::string game_folder;  // CP932 form, for the header comment
  std::string date;         // YYYY-MM-DD
  Value title;
  Value file_name;
  int16_t runvers = 0;
  std::string runvers_comment;  // "Engine revision 3217N: <why>"
  std::vector<Item> items;
  std::vector<std::string> windows_files;  // left out: no use on the handheld
  std::vector<std::string> left_out;       // left out for another reason, each with its reason
  std::vector<std::string> shared_names;   // entries that would share a name in the package
  std::vector<std::string> problems;       // what a dry run of the items met
};

std::string WriteSettingsText(const SettingsFileDraft& draft);

}  // namespace keldor
