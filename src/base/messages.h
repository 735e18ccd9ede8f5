// The system's own console messages and dialog titles, as Shift-JIS (CP932)
// bytes. Each is preceded by its text for the reader of this file.
#pragma once

#include "base/version.h"

namespace keldor::messages {

// Holds its own line end, so whatever prints it must not add a second one.
inline constexpr char kTitleLine[] = "AVG32 Data Converter for 'Pomelo for Zaurus/PocketPC'\n";
// A printf-style format with one %s, which takes a nul-terminated string such as kVersion. Of the
// two line ends, the first closes the line and the second leaves an empty line below it.
inline constexpr char kVersionFormat[] = "Version %s\n\n";
// A pointer, where its neighbours are arrays: sizeof gives the size of a pointer here, not the
// length of the text.
inline constexpr const char* kVersion = kKeldorVersion;  // from CMakeLists.txt
// Has no line end, unlike the other console lines here, so a caller that prints it as a line has
// to end it itself.
inline constexpr char kCouldNotAllocate[] = "Could not allocate memory.";
// One %s for the name: BG01 gives "  Add 'BG01'" and a line end. In the Shift-JIS texts below, a
// literal is closed and reopened where an escape meets a hex digit. A hex escape takes in every
// hex digit after it, so \x83 followed directly by C would be read as the single value 0x83C,
// which does not fit a char. Keep those breaks when editing a text.
inline constexpr char kAddFormat[] = "  Add '%s'\n";

// 変換設定ファイルを選択してください.\n
inline constexpr char kChooseSettingsPrompt[] =
    "\x95\xCF\x8A\xB7\x90\xDD\x92\xE8\x83t\x83@\x83"
    "C\x83\x8B\x82\xF0\x91I\x91\xF0\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2.\n";

// Error : キャンセルされました.\n\n
inline constexpr char kCancelled[] =
    "Error : \x83L\x83\x83\x83\x93\x83Z\x83\x8B\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD.\n\n";

// Error : 設定ファイルにエラーがあります.\n\n
inline constexpr char kSettingsError[] =
    "Error : \x90\xDD\x92\xE8\x83t\x83@\x83"
    "C\x83\x8B\x82\xC9\x83G\x83\x89\x81[\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7.\n\n";

// %s のインストールされているフォルダを選択してください.\n
inline constexpr char kChooseFolderPromptFormat[] =
    "%s \x82\xCC\x83"
    "C\x83\x93\x83X\x83g\x81[\x83\x8B\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x83t\x83H\x83\x8B\x83_"
    "\x82\xF0\x91I\x91\xF0\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2.\n";

// Error : 指定フォルダに正しくインストールされていません.\n\n
inline constexpr char kNotInstalled[] =
    "Error : \x8Ew\x92\xE8\x83t\x83H\x83\x8B\x83_\x82\xC9\x90\xB3\x82\xB5\x82\xAD\x83"
    "C\x83\x93\x83X\x83g\x81[\x83\x8B\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1.\n\n";

// Error : ファイルの作成に失敗しました.\n
inline constexpr char kCreateFailed[] =
    "Error : \x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x8D\xEC\x90\xAC\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n";

// \n'%s'を作成終了しました.\n
inline constexpr char kFinishedFormat[] =
    "\n'%s'\x82\xF0\x8D\xEC\x90\xAC\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n";

// 何かキーを押してください.\n
inline constexpr char kPressAnyKey[] =
    "\x89\xBD\x82\xA9\x83L\x81[\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2.\n";

//   *** GRDATファイルの前処理を行います.\n
inline constexpr char kGrdatLine[] =
    "  *** GRDAT\x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x91O\x8F\x88\x97\x9D\x82\xF0\x8Ds\x82\xA2\x82\xDC\x82\xB7.\n";

// 変換設定ファイルの選択
inline constexpr char kSettingsDialogTitle[] =
    "\x95\xCF\x8A\xB7\x90\xDD\x92\xE8\x83t\x83@\x83"
    "C\x83\x8B\x82\xCC\x91I\x91\xF0";

// ゲームフォルダの選択
inline constexpr char kFolderDialogTitle[] = "\x83Q\x81[\x83\x80\x83t\x83H\x83\x8B\x83_\x82\xCC\x91I\x91\xF0";

}  // namespace keldor::messages
