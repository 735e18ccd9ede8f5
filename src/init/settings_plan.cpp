#include "init/settings_plan.h"

#include <algorithm>
#include <map>
#include <optional>

#include "base/ascii_case.h"
#include "base/shift_jis.h"
#include "base/text_format.h"
#include "base/wildcard.h"
#include "gamedata/entry_name.h"
#include "gamedata/game_folders.h"
#include "image/picture_items.h"
#include "init/item_dry_run.h"
#include "package/package_format.h"
#include "settings/settings.h"
#include "settings/settings_keys.h"

namespace keldor {

namespace {

// FILE_nn is read into a buffer of its size, the terminating zero included.
constexpr size_t kMaxItemPath = settings_keys::kFile.buffer - 1;

bool IsPlainAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A file the PDTD reader of its folder would convert.
bool TakenByPdtFolder(const SurveyedFile& file) { return MatchesWildcard(kPdtPattern, file.name); }

// The extension a NORD pattern can name, upper-cased; none for a name
// without one, or one a pattern cannot carry safely.
std::optional<std::string> PatternExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return std::nullopt;
  std::string extension(name.substr(dot + 1));
  if (!IsPlainAscii(extension) || extension.find_first_of("*?") != std::string::npos) return std::nullopt;
  UpperAscii(extension);
  return extension;
}

class FolderPlanner {
 public:
  FolderPlanner(const SurveyedFolder& folder, SettingsPlan& plan) : folder_(folder), plan_(plan) {}

  std::vector<PlannedItem> Plan() {
    const bool has_pdt_folder = std::any_of(folder_.files.begin(), folder_.files.end(), [](const SurveyedFile& f) {
      return f.role == FileRole::kPdtPicture && TakenByPdtFolder(f);
    });
    if (has_pdt_folder) AddPdtFolder();
    std::vector<size_t> data;
    for (size_t i = 0; i < folder_.files.size(); ++i) {
      const SurveyedFile& file = folder_.files[i];
      if (has_pdt_folder && TakenByPdtFolder(file)) continue;  // the PDTD item has seen to it
      switch (file.role) {
        case FileRole::kWindowsFile:
          plan_.windows_files.push_back(Path(file));
          break;
        case FileRole::kLeftOut:
          break;  // the survey has said why
        case FileRole::kPdtArchive:
          AddArchive(i, "PDTF", "PACL archive of PDT pictures", "every member is a PDT picture");
          break;
        case FileRole::kPaclArchive:
          AddArchive(i, "PACL", "PACL archive", "PACL archive; its members are not all PDT pictures");
          break;
        case FileRole::kCgmData:
          AddSingle(i, "CGMF", "CG-mode data", "CGMDT magic with a PACK body behind it");
          break;
        case FileRole::kData:
        case FileRole::kPdtPicture:
          data.push_back(i);
          break;
      }
    }
    AddData(data);
    std::stable_sort(items_.begin(), items_.end(),
                     [](const PlannedItem& a, const PlannedItem& b) { return a.first_file < b.first_file; });
    return std::move(items_);
  }

 private:
  std::string Path(const SurveyedFile& file) const { return folder_.path + file.name; }

  void AddPdtFolder() {
    // An empty path would read as a missing FILE_nn; ".\" names the game folder itself.
    PlannedItem item{"PDTD", folder_.path.empty() ? std::string(".\\") : folder_.path, "", "", folder_.files.size()};
    size_t pictures = 0;
    for (size_t i = 0; i < folder_.files.size(); ++i) {
      const SurveyedFile& file = folder_.files[i];
      if (!TakenByPdtFolder(file) || file.role == FileRole::kLeftOut) continue;
      if (file.role != FileRole::kPdtPicture) {
        // The folder's reader would try it as a picture and skip it; a second
        // item for it would take the file twice.
        plan_.left_out.push_back(Path(file) + ": named *.PDT in a folder of PDT pictures, but no PDT picture");
        continue;
      }
      item.first_file = std::min(item.first_file, i);
      ++pictures;
    }
    item.what = "PDT pictures, " + CountOf(pictures, "file", "files");
    item.why = CountOf(pictures, "file", "files") + " named *.PDT with a PDT picture's header";
    items_.push_back(std::move(item));
  }

  void AddSingle(size_t index, const char* kind, const std::string& what, const std::string& why) {
    const SurveyedFile& file = folder_.files[index];
    items_.push_back(PlannedItem{kind, Path(file), what, why, index});
  }

  void AddArchive(size_t index, const char* kind, const std::string& what, const std::string& why) {
    const SurveyedFile& file = folder_.files[index];
    items_.push_back(
        PlannedItem{kind, Path(file), what + ", " + CountOf(file.members.size(), "member", "members"), why, index});
  }

  // Whether the pattern matches, of this folder's files, exactly the data files given.
  bool PatternTakesExactly(std::string_view pattern, const std::vector<size_t>& data) const {
    size_t matched = 0;
    for (size_t i = 0; i < folder_.files.size(); ++i) {
      if (!MatchesWildcard(pattern, folder_.files[i].name)) continue;
      if (std::find(data.begin(), data.end(), i) == data.end()) return false;
      ++matched;
    }
    return matched == data.size();
  }

  void AddPattern(const std::string& pattern, const std::vector<size_t>& files, const std::string& why) {
    PlannedItem item{"NORD", folder_.path + pattern, "", why, files.front()};
    item.what = "plain data, " + CountOf(files.size(), "file", "files");
    items_.push_back(std::move(item));
  }

  // One pattern for the whole folder when it holds nothing else, else one
  // per extension that no other file of the folder shares, else one item a file.
  void AddData(const std::vector<size_t>& data) {
    if (data.empty()) return;
    std::map<std::string, std::vector<size_t>> by_extension;
    std::vector<size_t> singles;
    for (size_t i : data) {
      std::optional<std::string> extension = PatternExtension(folder_.files[i].name);
      if (extension) {
        by_extension[*extension].push_back(i);
      } else {
        singles.push_back(i);
      }
    }
    if (data.size() >= 2 && PatternTakesExactly("*", data)) {
      if (by_extension.size() == 1 && singles.empty()) {
        AddPattern("*." + by_extension.begin()->first, data, "the folder's only files, all of them plain data");
      } else {
        AddPattern("*", data, "every file of the folder is plain data");
      }
      return;
    }
    for (auto& [extension, files] : by_extension) {
      if (files.size() >= 2 && PatternTakesExactly("*." + extension, files)) {
        AddPattern("*." + extension, files, "plain data; the pattern matches no other file of the folder");
      } else {
        singles.insert(singles.end(), files.begin(), files.end());
      }
    }
    for (size_t i : singles) AddSingle(i, "NORM", "plain data", "no archive, picture or CG-mode header");
  }

  const SurveyedFolder& folder_;
  SettingsPlan& plan_;
  std::vector<PlannedItem> items_;
};

bool IsGameExeIni(const PlannedItem& item) { return item.kind == "NORM" && StoredEntryName(item.file) == kGameExeIni; }

void WarnAboutSharedNames(SettingsPlan& plan) {
  std::map<std::string, std::string> first_source;
  for (const PlannedItem& item : plan.items) {
    for (size_t i = 0; i < item.entry_names.size(); ++i) {
      const std::string stored = StoredEntryName(item.entry_names[i]);
      auto [found, fresh] = first_source.emplace(stored, item.sources[i]);
      if (!fresh) {
        plan.warnings.push_back("'" + found->second + "' and '" + item.sources[i] + "' would both be stored as '" +
                                stored + "': the handheld finds only one of them");
      }
    }
  }
}

// Every pattern that could take more than one file already does, so when
// there are still too many items the ones that store the fewest entries go,
// the last of those first.
std::vector<bool> ItemsToKeep(const std::vector<PlannedItem>& candidates) {
  std::vector<bool> keep(candidates.size(), candidates.size() <= kMaxItems);
  if (candidates.size() <= kMaxItems) return keep;
  std::vector<size_t> order(candidates.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&candidates](size_t a, size_t b) {
    return candidates[a].entry_names.size() > candidates[b].entry_names.size();
  });
  for (size_t i = 0; i < kMaxItems; ++i) keep[order[i]] = true;
  return keep;
}

// Runs every candidate through the conversion's readers and takes what they
// give: the entry names (with where each came from, for the warnings) and
// the problems met. Two entries of one name are said by the warnings, with
// their sources, so the tally's shorter line for them is left out here.
void DryRun(const std::string& game_folder, std::vector<PlannedItem>& candidates) {
  std::vector<ConversionItem> items;
  for (const PlannedItem& item : candidates) items.push_back({item.kind, item.file});
  std::vector<ItemYield> yields = DryRunItems(game_folder, items);
  for (size_t i = 0; i < candidates.size(); ++i) {
    PlannedItem& item = candidates[i];
    const bool archive = item.kind == "PACL" || item.kind == "PDTF";
    const size_t cut = LastSeparator(item.file);
    const std::string folder = item.file == ".\\" || cut == std::string::npos ? "" : item.file.substr(0, cut + 1);
    for (std::string& name : yields[i].names) {
      item.sources.push_back(archive ? item.file + " member " + name : folder + name);
      item.entry_names.push_back(std::move(name));
    }
    for (Problem& problem : yields[i].problems) {
      if (problem.kind != ProblemKind::kDuplicateName) item.problems.push_back(problem.Sentence());
    }
  }
}

}  // namespace

SettingsPlan PlanSettingsItems(const GameSurvey& survey, const std::string& game_folder) {
  SettingsPlan plan;
  plan.left_out = survey.left_out;
  std::vector<PlannedItem> candidates;
  for (const SurveyedFolder& folder : survey.folders) {
    for (PlannedItem& item : FolderPlanner(folder, plan).Plan()) candidates.push_back(std::move(item));
  }
  // GAMEEXE.INI first: the file every game has, and the one a reader looks for.
  std::stable_partition(candidates.begin(), candidates.end(), IsGameExeIni);
  std::erase_if(candidates, [&plan](const PlannedItem& item) {
    if (item.file.size() <= kMaxItemPath) return false;
    plan.left_out.push_back(item.file + ": the path is longer than " + std::to_string(kMaxItemPath) + " bytes");
    return true;
  });
  DryRun(game_folder, candidates);
  const std::vector<bool> keep = ItemsToKeep(candidates);
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (keep[i]) {
      plan.items.push_back(std::move(candidates[i]));
    } else {
      const PlannedItem& item = candidates[i];
      plan.left_out.push_back(item.kind + " " + item.file + " (" + item.what + "): a settings file holds at most " +
                              std::to_string(kMaxItems) + " items");
    }
  }
  WarnAboutSharedNames(plan);
  for (size_t i = 0; i < plan.items.size(); ++i) {
    const PlannedItem& item = plan.items[i];
    for (const std::string& problem : item.problems) {
      plan.problems.push_back(
          FormatText("item %02zu %s %s: %s", i, item.kind.c_str(), item.file.c_str(), problem.c_str()));
    }
  }
  return plan;
}

}  // namespace keldor
