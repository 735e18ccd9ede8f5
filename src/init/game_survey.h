// A look at every file of a game folder, to every depth: what each file is,
// told by its content with the same decoders the conversion uses.
#pragma once

#include <cstdint>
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
};

// Folders deeper than this are not entered (a link that loops back would
// otherwise never end the walk).
inline constexpr size_t kMaxSurveyDepth = 32;

// `game_folder` ends with a separator.
GameSurvey SurveyGameFolder(const std::string& game_folder);

// Files Windows shows the user that the game engine never reads: programs,
// libraries, icons, shortcuts, help and documents, and the shell's own files.
bool IsWindowsOnlyFile(std::string_view name);

}  // namespace keldor
