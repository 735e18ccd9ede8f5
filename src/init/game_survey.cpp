#include "init/game_survey.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/ascii_case.h"
#include "base/byte_reader.h"
#include "gamedata/cgm_data.h"
#include "gamedata/file_scan.h"
#include "gamedata/pacl_archive.h"
#include "gamedata/pacl_index.h"
#include "image/pdt_decoder.h"
#include "package/package_builder.h"
#include "package/package_format.h"
#include "platform/file_handles.h"
#include "platform/folder_listing.h"
#include "platform/game_paths.h"

namespace keldor {

namespace {

constexpr std::array<std::string_view, 23> kWindowsExtensions = {
    "EXE", "DLL", "OCX", "CPL", "SCR", "SYS", "DRV", "COM", "PIF", "BAT", "CMD",  "MSI",
    "ICO", "LNK", "URL", "HLP", "CHM", "CNT", "DOC", "RTF", "PDF", "HTM", "HTML",
};
constexpr std::array<std::string_view, 2> kWindowsShellFiles = {"DESKTOP.INI", "THUMBS.DB"};

// Enough of a file for every test below: the palette form of a PDT picture
// needs its first 1120 bytes, the others fewer.
constexpr size_t kHeadSize = std::max({kPdtIndexStreamOffset, kCgmCheckSize, kPackageMagic.size()});

// The archive's member names and whether every member is a picture; no
// members when the file is no PACL archive or holds none. The index and the
// start of each member tell it: a picture's header is all the test needs.
struct ArchiveLook {
  std::vector<std::string> members;
  bool all_pictures = true;
};

ArchiveLook LookIntoArchive(const std::string& path) {
  ArchiveLook look;
  for (PaclMemberHead& member : ReadPaclMemberHeads(path, kHeadSize)) {
    if (!ReadPdtLayout(member.head)) look.all_pictures = false;
    look.members.push_back(std::move(member.name));
  }
  return look;
}

// Reads the file's start and tells its role; a failure, whose words say why
// it is left out, when the file cannot be read or is KELDOR's own output.
Result<SurveyedFile> Recognise(const std::string& path, SurveyedFile file) {
  Result<InputFile> input = OpenInputFile(path);
  if (input) file.size = input->size();  // an engine program's size tells its revision
  if (IsWindowsOnlyFile(file.name)) {
    file.role = FileRole::kWindowsFile;
    return file;
  }
  if (!input) return Failure{"cannot be read (" + input.error() + ")"};
  std::vector<uint8_t> head(static_cast<size_t>(std::min<uint64_t>(input->size(), kHeadSize)));
  head.resize(input->ReadAt(0, head));
  if (std::optional<std::string_view> own = OwnOutputKind(file.name, head)) {
    return Failure{std::string(*own) + " written by KELDOR, no file of the game"};
  }
  if (ByteReader(head).HasBytesAt(0, kPaclMagic)) {
    ArchiveLook look = LookIntoArchive(path);
    if (!look.members.empty()) {
      file.role = look.all_pictures ? FileRole::kPdtArchive : FileRole::kPaclArchive;
      file.members = std::move(look.members);
    }
    return file;
  }
  if (IsStorableCgmData(head, input->size())) {
    file.role = FileRole::kCgmData;
  } else if (ReadPdtLayout(head)) {
    file.role = FileRole::kPdtPicture;
  }
  return file;
}

class FolderWalk {
 public:
  FolderWalk(const std::string& game_folder, GameSurvey& survey) : game_folder_(game_folder), survey_(survey) {
    // The folders above the game folder hold it too: a link to one of them
    // (a Wine prefix's link to "/") would lead back into the game folder and
    // through the whole disk on the way.
    std::error_code error;
    std::filesystem::path above = std::filesystem::weakly_canonical(std::filesystem::path(game_folder), error);
    if (error) return;
    if (!above.has_filename()) above = above.parent_path();  // the trailing separator's empty name
    while (above.has_relative_path()) {
      above = above.parent_path();
      if (Result<std::string> identity = FolderIdentity(above.string())) on_path_.push_back(*identity);
    }
  }

  // `depth`: how many folders below the game folder `relative` lies.
  void Survey(const std::string& relative, size_t depth) {
    const Result<std::string> identity = FolderIdentity(game_folder_ + relative);
    if (identity) on_path_.push_back(*identity);
    SurveyFiles(relative);
    SubfolderListing subfolders = ListSubfolders(game_folder_ + relative);
    if (subfolders.error) {
      LeaveOut(relative.empty() ? ".\\" : relative, "cannot be read (" + *subfolders.error + ")");
    }
    // The file scan lists a name that cannot be reached too, and the file
    // survey has named it with its reason already.
    const std::vector<SurveyedFile>& files = survey_.folders.back().files;
    for (const UnreadableEntry& entry : subfolders.unreadable) {
      const bool named =
          std::any_of(files.begin(), files.end(), [&](const SurveyedFile& f) { return f.name == entry.name; });
      if (!named) LeaveOut(relative + entry.name, "cannot be read (" + entry.reason + ")");
    }
    // The depth counts from the game folder, whatever lies above it. A
    // folder past the limit may hold what the game needs, so each is named:
    // settings written without it must not look complete.
    for (const std::string& sub : subfolders.names) {
      if (depth < kMaxSurveyDepth) {
        Enter(relative + sub + "\\", depth + 1);
      } else {
        LeaveOut(relative + sub + "\\",
                 "lies more than " + std::to_string(kMaxSurveyDepth) + " folders deep, and init looks no deeper");
      }
    }
    if (identity) on_path_.pop_back();
  }

 private:
  void Enter(const std::string& relative, size_t depth) {
    // A link back to a folder on the way down would be walked again and
    // again; each such link is named once and not entered.
    const Result<std::string> identity = FolderIdentity(game_folder_ + relative);
    if (!identity) {
      LeaveOut(relative, "cannot be read (" + identity.error() + ")");
      return;
    }
    const auto found = std::find(on_path_.begin(), on_path_.end(), *identity);
    if (found != on_path_.end()) {
      LeaveOut(relative, "leads back to a folder it lies in, so it is not entered");
      return;
    }
    // A browser's folder picker does not show linked folders, so the page
    // never sees one: init does not follow them either, and one folder gives
    // the same settings on the command line and in the page.
    if (IsFolderLink(game_folder_ + relative)) {
      LeaveOut(relative, "is a link to a folder, and links are not followed");
      return;
    }
    Survey(relative, depth);
  }

  void SurveyFiles(const std::string& relative) {
    SurveyedFolder folder{relative, {}};
    FileScan scan(game_folder_ + relative + "*");
    while (std::optional<std::string> name = scan.Next()) {
      const std::string path = game_folder_ + relative + *name;
      Result<SurveyedFile> file = Recognise(path, SurveyedFile{*name, 0, FileRole::kData, {}});
      if (!file) LeaveOut(relative + *name, file.error());
      folder.files.push_back(file ? std::move(*file) : SurveyedFile{std::move(*name), 0, FileRole::kLeftOut, {}});
    }
    survey_.folders.push_back(std::move(folder));
  }

  void LeaveOut(const std::string& path, const std::string& reason) {
    survey_.left_out.push_back(path + ": " + reason);
  }

  const std::string& game_folder_;
  GameSurvey& survey_;
  // The identities of the folders above the game folder, and of those from
  // the game folder down to the one walked now.
  std::vector<std::string> on_path_;
};

}  // namespace

GameSurvey SurveyGameFolder(const std::string& game_folder) {
  GameSurvey survey;
  FolderWalk(game_folder, survey).Survey("", 0);
  return survey;
}

std::optional<std::string_view> OwnOutputKind(std::string_view name, std::span<const uint8_t> head) {
  const std::string upper = UpperAsciiCopy(name);
  if (upper.ends_with(".KCF")) return "a settings file";
  if (upper == UpperAsciiCopy(kTempStoreName)) return "the temporary store of a conversion";
  if (upper == UpperAsciiCopy(kFolderLockName)) return "the lock of a conversion's output folder";
  if (upper.ends_with(UpperAsciiCopy(kPartialPackageSuffix))) return "a package not finished";
  if (ByteReader(head).HasBytesAt(0, kPackageMagic)) return "a package";
  return std::nullopt;
}

bool IsWindowsOnlyFile(std::string_view name) {
  const std::string upper = UpperAsciiCopy(name);
  if (std::find(kWindowsShellFiles.begin(), kWindowsShellFiles.end(), upper) != kWindowsShellFiles.end()) return true;
  const size_t dot = upper.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string_view extension = std::string_view(upper).substr(dot + 1);
  return std::find(kWindowsExtensions.begin(), kWindowsExtensions.end(), extension) != kWindowsExtensions.end();
}

}  // namespace keldor
