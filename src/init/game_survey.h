// A look at every file of a game folder, to every depth: what each file is,
// told by its content with the same decoders the conversion uses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldor {

enum class FileRole {
  kData,         // stored unchanged (NORM, NORD)
  kWindowsFile,  // a program, library, icon, shortcut or document for Windows
  kPdtPicture,   // a PDT picture (PDTD takes those named *.PDT)
  kPaclArchive,  // a PACL archive with members that are not all pictures (PACL)
  kPdtArchive,   // a PACL archive whose members are all PDT pictures (PDTF)
  kCgmData,      // CG-mode data (CGMF)
  kLeftOut,      // unreadable, or KELDOR's own output: no item takes it, and no pattern may
};

struct SurveyedFile {
  std::string name;  // as the file scan lists it (CP932)
  uint64_t size = 0;
  FileRole role = FileRole::kData;
  std::vector<std::string> members;  // an archive's member names, upper-cased, in record order
};

struct SurveyedFolder {
  std::string path;                 // relative to the game folder: "" or ending with "\"
  std::vector<SurveyedFile> files;  // in listing order
};

struct GameSurvey {
  std::vector<SurveyedFolder> folders;  // the game folder first, then its sub-folders depth first
  // Files and folders the survey passed over, each with its reason: KELDOR's
  // own outputs, what the system could not read, links back up the path.
  std::vector<std::string> left_out;
};

// Folders deeper than this are not entered, even when each is a folder of its
// own; each is named among the survey's left_out.
inline constexpr size_t kMaxSurveyDepth = 32;

// `game_folder` ends with a separator.
GameSurvey SurveyGameFolder(const std::string& game_folder);

// What a file of the game folder is when KELDOR itself wrote it there (a
// settings file, a package, the temporary store, a package not finished),
// given its name and its first bytes; none for a file of the game. A game
// folder that was converted before holds these, and taking them in would put
// the last package into the next.
std::optional<std::string_view> OwnOutputKind(std::string_view name, std::span<const uint8_t> head);

// Files Windows shows the user that the game engine never reads: programs,
// libraries, icons, shortcuts, help and documents, and the shell's own files.
bool IsWindowsOnlyFile(std::string_view name);

}  // namespace keldor
