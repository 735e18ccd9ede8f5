// A game named in Japanese, as real games are: every kind of item holds
// names with kana, kanji whose Shift-JIS form has the trail byte 0x5C (表,
// ソ), full-width letters written in the other case in the settings than on
// disk, 〜 and ～, half-width kana, and names that differ only in case. Every
// form must give one package of it, byte for byte (tools/windows/check.sh,
// tools/web/check.sh).
//
//   GAMEEXE.INI                 NORM  GAMEEXE.INI
//   ａｂ/ｄａｔａ.txt            NORM  ＡＢ\ＤＡＴＡ.TXT (full-width, other case)
//   表示/ソース.TXT              NORM  表示\ソース.TXT
//   〜.TXT (U+301C)             NORM  〜.TXT (0x8160, which Windows reads as ～)
//   テキスト/                    NORD  テキスト\*.TXT: Ａ あ ア Ｚ 表 ～ b B _ ｶﾅ ЖЁ ⅰ (and X.TXTX)
//   シナリオ.txt                 PACL  シナリオ.TXT, members in Japanese
//   画像/ｃｇ/                   PDTD  画像\ＣＧ\: 空.PDT ソラ.pdt アイコン.PDT ロゴ.PDT ｷｬﾗ.PDT (and 絵.PDTX)
//   アーカイブ.pac               PDTF  アーカイブ.PAC
//   ｍｏｄｅ.cgm                 CGMF  ＭＯＤＥ.CGM
//
// Names on disk are UTF-8, as a Japanese install copied to Linux has them;
// the settings are Shift-JIS, as the tool's users write them.
#pragma once

#include <filesystem>

namespace keldor::testing {

// Writes the game into the folder and its settings file beside it. False
// when a file cannot be written.
bool WriteJapaneseGame(const std::filesystem::path& folder, const std::filesystem::path& settings);

}  // namespace keldor::testing
