/*
 * Draws the sample pictures from formulas, computes a short chime and writes them with some text
 * files as a small game folder. Each picture function hands Draw a function from pixel position to
 * colour, built on the shape, font and mixing helpers; where shapes overlap, the first matching
 * test wins, so the order of the tests decides what covers what. WriteSampleGame passes the
 * pictures to the PDT encoders, compresses some of the results and sends each file through
 * WriteFile. Nothing is random or kept between calls, so a picture function gives the same pixels
 * each time.
 */
#include "support/sample_game.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <string_view>

#include "support/cgm_writer.h"
#include "support/pack_writer.h"
#include "support/pacl_writer.h"

namespace keldor::testing {

namespace {

// Channels run from 0 to 255 but stay fractional while colours are mixed; Channel rounds them
// once, at the end.
struct Colour {
  double red;
  double green;
  double blue;
};

// Gives a at t = 0 and b at t = 1. The clamp lets callers pass weights outside that range, such as
// the sky's glow, whose weight turns negative far from the sun.
Colour Mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

// t cut down to one of `steps` + 1 levels, for the banded pictures.
double Band(double t, int steps) { return std::floor(std::clamp(t, 0.0, 1.0) * steps) / steps; }

// The clamp comes before the cast because a value such as 256 would otherwise wrap round to 0; the
// character's mask relies on it for values far outside the range.
uint8_t Channel(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

// A picture drawn pixel by pixel; PDT pixels are blue, green, red.
PdtPicture Draw(uint32_t width, uint32_t height, const std::function<Colour(double, double)>& colour_at) {
  // Starting the product with a size_t keeps it from being computed in 32 bits. The mask stays
  // empty here; a caller that wants one fills it afterwards.
  PdtPicture picture{width, height, std::vector<uint8_t>(size_t{3} * width * height), {}};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      Colour colour = colour_at(x, y);
      uint8_t* pixel = &picture.pixels[3 * (size_t{y} * width + x)];
      pixel[0] = Channel(colour.blue);
      pixel[1] = Channel(colour.green);
      pixel[2] = Channel(colour.red);
    }
  }
  return picture;
}

double Distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

// Signed distance from a point to a capsule (a thick line with round ends).
double Capsule(double x, double y, double ax, double ay, double bx, double by, double radius) {
  const double dx = bx - ax, dy = by - ay;
  // Position of the nearest point along the segment, 0 at a and 1 at b; clamping it makes the ends
  // round. The two ends must differ, since the squared length is the divisor. For the shoulders
  // (128 to 192) and x = 160 it is 32 * 64 / 4096 = 0.5.
  const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return Distance(x, y, ax + t * dx, ay + t * dy) - radius;
}

// A 5 x 7 font for the capitals, digits and a little punctuation.
struct Glyph {
  char character;
  // Top row first, five characters to a row, '#' for a set pixel.
  std::array<std::string_view, 7> rows;
};

// Found by linear search, so the order is free. A new entry needs seven full rows of five, because
// GlyphPixel indexes them without a check. Lower-case letters and the digits 4 to 9 have no entry
// and come out blank.
constexpr Glyph kFont[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
};

// Whether font pixel (column, row) of the character is set; blanks and
// characters outside the font are empty.
bool GlyphPixel(char character, int column, int row) {
  for (const Glyph& glyph : kFont) {
    if (glyph.character == character) return glyph.rows[row][column] == '#';
  }
  return false;
}

// Whether picture pixel (x, y) lies on the text, drawn from (left, top)
// with each font pixel `scale` pixels square and one blank column between
// characters.
bool OnText(std::string_view text, double left, double top, int scale, double x, double y) {
  // Floor, not a plain cast: one pixel left of the text at scale 4 is -0.25, which must become
  // column -1 and be rejected, where truncation would give column 0.
  const int column = static_cast<int>(std::floor((x - left) / scale));
  const int row = static_cast<int>(std::floor((y - top) / scale));
  if (column < 0 || row < 0 || row >= 7) return false;
  // A character cell is six columns wide, five of glyph and one blank. Column 13 is thus column 1
  // of the third character, and column 17 is the blank after it.
  const size_t index = static_cast<size_t>(column / 6);
  if (index >= text.size() || column % 6 == 5) return false;
  return GlyphPixel(text[index], column % 6, row);
}

}  // namespace

// Banding leaves at most 33 levels of height times 6 of warmth, plus the sun and the two hills:
// 201 colours, which fits a palette of 256.
PdtPicture SampleSky(bool banded) {
  const Colour zenith{24, 44, 128}, horizon{250, 176, 120}, sun{255, 246, 200}, glow{255, 214, 140};
  const Colour far_hill{84, 118, 120}, near_hill{44, 96, 56};
  return Draw(640, 480, [=](double x, double y) {
    // y grows downwards, so "greater than the crest line" means below it. The near hill is tested
    // first and hides the far one where both apply; the sun and sky come only after both.
    if (y > 412 + 22 * std::sin(x / 47 + 1.3)) return near_hill;
    if (y > 372 + 28 * std::sin(x / 73)) return far_hill;
    // The far hill's crest is never lower than y = 400, so the sky reaches the horizon colour no
    // earlier than where the hills begin.
    double height = y / 400;
    if (banded) height = Band(height, 32);
    Colour sky = Mix(zenith, horizon, height);
    const double from_sun = Distance(x, y, 470, 170);
    if (from_sun <= 46) return sun;
    // Falls from 1 at the rim of the sun's disc to 0 at 156 pixels from its centre; at 101 pixels
    // it is 1 - 55 / 110 = 0.5, which mixes in 0.4 of the glow.
    double warmth = 1 - (from_sun - 46) / 110;
    if (banded) warmth = Band(warmth, 5);
    return Mix(sky, glow, 0.8 * warmth);
  });
}

namespace {

// The character's outline, a girl with long hair in a dress: negative
// inside, positive outside, in pixels.
double CharacterShape(double x, double y) {
  // The parts are joined by taking the smallest value (inside any part is inside the whole), while
  // the largest value cuts one shape by another.
  const double head = Distance(x, y, 160, 92) - 34;
  // A disc cut off below y = 100, joined to a capsule that carries the hair down behind the
  // shoulders.
  const double hair = std::min(std::max(Distance(x, y, 160, 86) - 40, y - 100), Capsule(x, y, 160, 100, 160, 150, 37));
  const double shoulders = Capsule(x, y, 128, 178, 192, 178, 16);
  // Narrow to the waist at 250, then a skirt flaring out to the knees.
  const double half_width = y < 250 ? 34 - (y - 178) * 0.11 : 26 + (y - 250) * 0.55;
  // Three limits at once: the sides, the top at y = 176 and the hem at y = 362, where the half
  // width has grown to 26 + 112 * 0.55 = 87.6. The sides are measured horizontally, so this is not
  // an exact distance on the slanted skirt.
  const double dress = std::max({std::abs(x - 160) - half_width, 176 - y, y - 362});
  // The side is -1 or 1 and mirrors the limb about the centre line x = 160: the elbows lie at x =
  // 90 and x = 230.
  auto arm = [&](double side) {
    const double shoulder = 160 + side * 48, elbow = 160 + side * 70, wrist = 160 + side * 76;
    return std::min({Capsule(x, y, shoulder, 184, elbow, 270, 11), Capsule(x, y, elbow, 270, wrist, 336, 9),
                     Distance(x, y, wrist, 342) - 10});
  };
  auto leg = [&](double side) {
    return std::min(Capsule(x, y, 160 + side * 12, 360, 160 + side * 14, 458, 10),
                    Capsule(x, y, 160 + side * 10, 462, 160 + side * 22, 462, 7));
  };
  return std::min({head, hair, shoulders, dress, arm(-1), arm(1), leg(-1), leg(1)});
}

}  // namespace

// Banding affects the colours alone; the mask stays smooth. The rows give 24 levels of height,
// each with 4 rim strengths on either side plus the plain colour: at most 24 * 9 = 216 colours.
PdtPicture SampleCharacter(bool banded) {
  const Colour top{72, 56, 128}, bottom{28, 24, 64}, rim{255, 196, 150};
  PdtPicture picture = Draw(320, 480, [=](double x, double y) {
    double height = y / 480;
    if (banded) height = Band(height, 24);
    // The light comes from the sun on the right; outside the outline the
    // colour is the rim's, so the half-size edge does not darken.
    double edge = 1 + std::min(0.0, CharacterShape(x + 0.5, y + 0.5)) / 5;
    // Edge is 1 on the outline and falls to 0 five pixels inside it, so the rim light is a narrow
    // stripe.
    if (banded) edge = Band(edge, 4);
    return Mix(Mix(top, bottom, height), rim, edge * (x > 160 ? 0.9 : 0.35));
  });
  picture.mask.resize(size_t{picture.width} * picture.height);
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t x = 0; x < picture.width; ++x) {
      // The outline crosses the mask within one pixel: half a pixel inside gives 255, half a pixel
      // outside gives 0, and a centre right on it gives 128. The shape is sampled at the same
      // pixel centres as the rim light, which keeps the two aligned.
      picture.mask[size_t{y} * picture.width + x] = Channel(255 * (0.5 - CharacterShape(x + 0.5, y + 0.5)));
    }
  }
  return picture;
}

// Banded, the gradient has at most 17 colours and the flat parts add 5, far below the 256 of a
// palette.
PdtPicture SamplePanel(bool banded) {
  const Colour outside{0, 0, 0}, border{196, 220, 255}, top{28, 40, 112}, bottom{10, 16, 52}, text{255, 255, 255},
      shadow{4, 6, 20}, marker{255, 216, 96};
  return Draw(640, 160, [=](double x, double y) {
    // A window with round corners: the distance from the rectangle inset by the radius.
    const double dx = std::max({0.0, 24 - x, x - 615}), dy = std::max({0.0, 24 - y, y - 135});
    const double corner = std::hypot(dx, dy);
    // Along the straight left edge, x = 0 to 3 is outside, 4 to 9 is the border and the window's
    // face starts at x = 10.
    if (corner > 20) return outside;
    if (corner > 14) return border;
    // The text must be tested before its shadow, which is the same text moved right and down by 4
    // pixels, one font pixel, and would otherwise cover parts of the letters.
    if (OnText("WELCOME TO THE KELDOR", 40, 30, 4, x, y) || OnText("SAMPLE GAME. HAVE FUN!", 40, 88, 4, x, y)) {
      return text;
    }
    if (OnText("WELCOME TO THE KELDOR", 44, 34, 4, x, y) || OnText("SAMPLE GAME. HAVE FUN!", 44, 92, 4, x, y)) {
      return shadow;
    }
    // The "more text follows" triangle in the lower right corner.
    if (y >= 118 && y <= 132 && std::abs(x - 596) <= (132 - y) * 0.6) return marker;
    // Runs from 0 at y = 10, the first row inside the border, to just under 1 at y = 149, the
    // last.
    double height = (y - 10) / 140;
    if (banded) height = Band(height, 16);
    return Mix(top, bottom, height);
  });
}

// Uses four flat colours, so it fits the palette form without a banded variant.
PdtPicture SampleIcons() {
  const Colour key{255, 0, 255}, heart{220, 30, 64}, star{250, 210, 40}, ring{40, 200, 232};
  return Draw(320, 96, [=](double x, double y) {
    // The heart curve (u^2 + v^2 - 1)^3 = u^2 v^3, about 60 pixels wide.
    const double u = (x - 56) / 30, v = (52 - y) / 30;
    // Zero or less is inside. v is measured upwards, against the picture's y, so that the heart
    // stands on its point.
    const double curve = u * u + v * v - 1;
    if (curve * curve * curve - u * u * v * v * v <= 0) return heart;
    // A five-pointed star: its radius swings between 16 and 38 with the angle.
    const double angle = std::atan2(y - 50, x - 160) + std::numbers::pi / 2;
    // The swing is 1 at the five tips and 0 halfway between them. Adding 10 keeps the argument of
    // fmod positive, as fmod takes the sign of its argument and the angle can be negative.
    // Straight up the angle is 0, so one tip points upwards.
    const double swing = std::abs(std::fmod(angle * 5 / (2 * std::numbers::pi) + 10, 1.0) - 0.5) * 2;
    if (Distance(x, y, 160, 50) <= 16 + 22 * swing) return star;
    const double from_ring = Distance(x, y, 264, 48);
    if (from_ring >= 20 && from_ring <= 34) return ring;
    return key;
  });
}

PdtPicture SampleLogo() {
  // Pixel art, each art pixel 8 x 8 and aligned to the 2 x 2 blocks of the
  // reduction. Background and letters are dithered pixel by pixel: the
  // COLKEY reduction takes each block's first pixel and keeps them crisp,
  // where averaging would blend the two colours of the dither.
  const Colour night{0, 0, 96}, black{0, 0, 0}, letter{255, 224, 32}, letter_dark{224, 96, 16};
  return Draw(384, 96, [=](double x, double y) {
    // The corner of a 2 x 2 block has even x and y, so its first pixel is always the letter or
    // night colour, never the darker partner. The text starts at even coordinates with scale 8, so
    // no block straddles a letter's edge.
    const bool first_of_pair = (static_cast<int>(x) + static_cast<int>(y)) % 2 == 0;
    if (OnText("KELDOR", 52, 20, 8, x, y)) return first_of_pair ? letter : letter_dark;
    return first_of_pair ? night : black;
  });
}

namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A short two-note chime: 8-bit mono PCM at 11025 Hz in a RIFF WAVE file.
std::vector<uint8_t> ChimeWave() {
  constexpr uint32_t kRate = 11025;
  std::vector<uint8_t> samples;
  // Three tenths of a second: 11025 * 3 / 10 is 3307 samples in whole numbers.
  for (uint32_t i = 0; i < kRate * 3 / 10; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double pitch = t < 0.12 ? 880 : 1320;
    const double fade = std::exp(-6 * t);
    // 8-bit WAVE samples are unsigned with silence at 128, so the wave swings around 128 by at
    // most 100 and stays within 28 to 228.
    samples.push_back(Channel(128 + 100 * fade * std::sin(2 * std::numbers::pi * pitch * t)));
  }
  std::vector<uint8_t> file;
  auto text = [&](std::string_view four) { file.insert(file.end(), four.begin(), four.end()); };
  auto u32 = [&](uint32_t value) {
    // Lowest byte first, as RIFF stores its numbers, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  auto u16 = [&](uint16_t value) {
    file.push_back(static_cast<uint8_t>(value));
    file.push_back(static_cast<uint8_t>(value >> 8));
  };
  const uint32_t data_size = static_cast<uint32_t>(samples.size());
  text("RIFF");
  // The 36 counts the header bytes after this field: 4 for "WAVE", 8 + 16 for the format chunk and
  // 8 for the head of the data chunk.
  u32(36 + data_size);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate);  // bytes a second
  u16(1);      // bytes a frame
  u16(8);      // bits a sample
  text("data");
  u32(data_size);
  file.insert(file.end(), samples.begin(), samples.end());
  return file;
}

// One heading line that carries the number, then the four messages three times over, so scenarios
// differ only in the heading.
std::string Scenario(int number) {
  static constexpr std::string_view kLines[] = {
      "The sun hangs low over the hills.",
      "A girl waits by the old window, a letter in her hand.",
      "\"You came after all,\" she says, and smiles.",
      "Somewhere a chime rings twice.",
  };
  std::string text = "; SEEN" + std::to_string(number) + " of the KELDOR sample game\r\n";
  for (int repeat = 0; repeat < 3; ++repeat) {
    for (std::string_view line : kLines) text += "#MESSAGE " + std::string(line) + "\r\n";
  }
  return text;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // A folder that cannot be made is not reported here: opening the file then fails, and the result
  // is false through the stream's state.
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

bool WriteSampleGame(const std::filesystem::path& folder) {
  bool ok = true;
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    // The call stands before "&& ok" so that the remaining files are still written after one has
    // failed; the other way round, the first failure would skip them all.
    ok = WriteFile(folder / name, bytes) && ok;
  };

  write("GAMEEXE.INI", Bytes("#CAPTION=\"KELDOR Sample Game\"\r\n"
                             "#SCREENSIZE_MOD=0\r\n"
                             "#SEEN_START=0\r\n"
                             "#SEEN_MENU=1\r\n"
                             "#WINDOW_ATTR=028,040,112,192,000\r\n"
                             "#CGM_FILE=MODE.CGM\r\n"));
  write("WAVE/CHIME.WAV", ChimeWave());
  write("TEXT/README.TXT", Bytes("KELDOR sample game.\r\nEvery kind of item the converter knows is here.\r\n"));
  write("TEXT/STAFF.TXT", Bytes("Pictures, text and sound: made by tools/make_sample.\r\n"));
  write("TEXT/HELP.TXT", Bytes("Left click or Enter: next message.\r\nRight click: menu.\r\n"));
  write("TEXT/NOTES.DOC", Bytes("Not matched by TEXT\\*.TXT, so not in the package.\r\n"));

  // Scene 0 goes in as plain bytes and scenes 1 to 3 compressed, so the archive holds both kinds
  // of member.
  std::vector<PaclMember> scenes{{"SEEN000.TXT", Bytes(Scenario(0))}};
  for (int number = 1; number <= 3; ++number) {
    std::vector<uint8_t> text = Bytes(Scenario(number));
    scenes.push_back({"SEEN00" + std::to_string(number) + ".TXT", PackCompress(text)});
  }
  write("SEEN.TXT", WritePaclArchive(scenes));

  write("PDT/SKY.PDT", EncodePdt24(SampleSky(false)));
  write("PDT/CHARA.PDT", EncodePdt24(SampleCharacter(false)));
  // The palette form needs the banded panel; the 24-bit files above take the smooth pictures.
  write("PDT/PANEL.PDT", EncodePdtPalette(SamplePanel(true)));
  write("PDT/ICONS.PDT", EncodePdtPalette(SampleIcons()));
  write("PDT/LOGO.PDT", EncodePdt24(SampleLogo()));

  // Each picture swaps form here, so the banded argument swaps too: true for the palette members,
  // false for the 24-bit panel. The character is the member left uncompressed.
  write("PDTARC.PAC", WritePaclArchive({
                          {"sky256.pdt", PackCompress(EncodePdtPalette(SampleSky(true)))},
                          {"chara256.pdt", EncodePdtPalette(SampleCharacter(true))},
                          {"panel24.pdt", PackCompress(EncodePdt24(SamplePanel(false)))},
                      }));

  std::string cg_table = "CG mode table of the KELDOR sample game\r\n";
  // These names must match the PDT files written above, without their extension.
  for (std::string_view cg : {"SKY", "CHARA", "PANEL", "ICONS", "LOGO"}) {
    cg_table += std::string(cg) + ".PDT seen=1\r\n";
  }
  write("MODE.CGM", WriteCgmFile(Bytes("SAMPLE"), Bytes(cg_table)));
  return ok;
}

}  // namespace keldor::testing
