#include "init/game_survey.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/ascii_case.h"
#include "base/byte_reader.h"
#include "gamedata/cgm_data.h"
#include "gamedata/file_scan.h"
#include "gamedata/pacl_archive.h"
#include "image/pdt_decoder.h"
#include "package/package_builder.h"
#include "platform/files.h"
#include "platform/folder_listing.h"

namespace keldor {

namespace {

// The archive walk reports damage as it converts; a survey only counts members.
class SilentConsole final : public Console {
 public:
  void Write(std::string_view) override {}
};

constexpr std::array<std::string_view, 23> kWindowsExtensions = {
    "EXE", "DLL", "OCX", "CPL", "SCR", "SYS", "DRV", "COM", "PIF", "BAT", "CMD",  "MSI",
    "ICO", "LNK", "URL", "HLP", "CHM", "CNT", "DOC", "RTF", "PDF", "HTM", "HTML",
};
constexpr std::array<std::string_view, 2> kWindowsShellFiles = {"DESKTOP.INI", "THUMBS.DB"};

// Enough of a file for every test below: the palette form of a PDT picture
// needs its first 1120 bytes, the others fewer.
constexpr size_t kHeadSize = std::max(kPdtIndexStreamOffset, kCgmCheckSize);

std::string Upper(std::string_view text) {
  std::string upper(text);
  UpperAscii(upper);
  return upper;
}

// The archive's member names and whether every member is a picture; no
// members when the file is no PACL archive or holds none.
struct ArchiveLook {
  std::vector<std::string> members;
  bool all_pictures = true;
};

ArchiveLook LookIntoArchive(const std::string& path) {
  SilentConsole console;
  PackageBuilder unused(console, 0);  // the walk hands members on, it stores nothing
  ReaderContext context{console, unused};
  ArchiveLook look;
  WalkPaclArchive(context, path, [&look](std::string_view name, std::vector<uint8_t> data) {
    look.members.emplace_back(name);
    if (!ReadPdtLayout(data)) look.all_pictures = false;
  });
  return look;
}

void Recognise(const std::string& path, SurveyedFile& file) {
  if (IsWindowsOnlyFile(file.name)) {
    file.role = FileRole::kWindowsFile;
    return;
  }
  std::optional<InputFile> input = OpenInputFile(path);
  if (!input) return;  // unreadable: the conversion passes it over as plain data would be
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(input->size(), kHeadSize)));
  head.resize(input->ReadAt(0, head));
  if (ByteReader(head).HasBytesAt(0, kPaclMagic)) {
    ArchiveLook look = LookIntoArchive(path);
    if (!look.members.empty()) {
      file.role = look.all_pictures ? FileRole::kPdtArchive : FileRole::kPaclArchive;
      file.members = std::move(look.members);
    }
    return;
  }
  if (IsStorableCgmData(head, input->size())) {
    file.role = FileRole::kCgmData;
  } else if (ReadPdtLayout(head)) {
    file.role = FileRole::kPdtPicture;
  }
}

void SurveyFolder(const std::string& game_folder, const std::string& relative, size_t depth, GameSurvey& survey) {
  SurveyedFolder folder{relative, {}};
  FileScan scan(game_folder + relative + "*");
  while (std::optional<std::string> name = scan.Next()) {
    folder.files.push_back(SurveyedFile{std::move(*name), 0, FileRole::kData, {}});
  }
  for (SurveyedFile& file : folder.files) {
    const std::string path = game_folder + relative + file.name;
    if (std::optional<InputFile> input = OpenInputFile(path)) file.size = input->size();
    Recognise(path, file);
  }
  survey.folders.push_back(std::move(folder));
  if (depth >= kMaxSurveyDepth) return;
  for (const std::string& sub : ListSubfolders(game_folder + relative)) {
    SurveyFolder(game_folder, relative + sub + "\\", depth + 1, survey);
  }
}

}  // namespace

GameSurvey SurveyGameFolder(const std::string& game_folder) {
  GameSurvey survey;
  SurveyFolder(game_folder, "", 0, survey);
  return survey;
}

bool IsWindowsOnlyFile(std::string_view name) {
  const std::string upper = Upper(name);
  if (std::find(kWindowsShellFiles.begin(), kWindowsShellFiles.end(), upper) != kWindowsShellFiles.end()) return true;
  const size_t dot = upper.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string_view extension = std::string_view(upper).substr(dot + 1);
  return std::find(kWindowsExtensions.begin(), kWindowsExtensions.end(), extension) != kWindowsExtensions.end();
}

}  // namespace keldor
