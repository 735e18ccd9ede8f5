// The bundled sample game: a small AVG32-style installation written with our
// own format writers, holding every kind of item sample/sample.kcf names.
//
//   GAMEEXE.INI            NORM  the game's settings, plain text
//   WAVE\CHIME.WAV         NORM  a short sound
//   TEXT\*.TXT             NORD  three text files (TEXT\NOTES.DOC is not matched)
//   SEEN.TXT               PACL  scenario files, three PACK-compressed, one stored
//   PDT\                   PDTD  SKY.PDT and CHARA.PDT (24-bit, the second with a
//                                mask), PANEL.PDT (palette), ICONS.PDT (the GRDAT
//                                picture), LOGO.PDT (the COLKEY picture)
//   PDTARC.PAC             PDTF  the sky, the character and the panel once more,
//                                each in the other PDT form, two PACK-compressed
//   MODE.CGM               CGMF  the CG-mode table
//
// The pictures are drawn so that a person recognises them at half size: a
// sky with a sun over hills, a character's silhouette with a soft mask, a
// message window with text, icons on a magenta background that is keyed
// out, and a pixel-art logo whose dithering shows the COLKEY reduction.
#pragma once

#include <filesystem>

#include "support/pdt_writer.h"

namespace keldor::testing {

// The pictures, full size. A `banded` picture keeps to at most 256 colours,
// so that it can be written in the palette form.
PdtPicture SampleSky(bool banded);        // 640 x 480
PdtPicture SampleCharacter(bool banded);  // 320 x 480, with mask
PdtPicture SamplePanel(bool banded);      // 640 x 160
PdtPicture SampleIcons();                 // 320 x 96, on a flat magenta background
PdtPicture SampleLogo();                  // 384 x 96, dithered pixel art

// Writes the whole game into the folder (made when missing). False when a
// file cannot be written.
bool WriteSampleGame(const std::filesystem::path& folder);

}  // namespace keldor::testing
