/*
 * Encodes pictures as PDT files in memory and makes the sample pictures to feed them. Each encoder
 * walks its input once, takes the longest match among the distances it tries, and hands literals
 * and references to a FlagStreamWriter, which places the flag bits. A whole file is the header,
 * for the palette form the two tables, then the pixel or index stream and last the mask stream,
 * whose start is written back into the header.
 */
#include "support/pdt_writer.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <random>
#include <stdexcept>
#include <unordered_map>

#include "base/byte_reader.h"

namespace keldor::testing {

namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kPaletteOffset = 32;
constexpr size_t kDistanceTableOffset = 1056;
constexpr size_t kIndexStreamOffset = 1120;
constexpr size_t kPixel = 3;

// Groups items under flag bytes, eight to a flag byte, top bit first.
class FlagStreamWriter {
 public:
  void Literal(std::initializer_list<uint8_t> bytes) { Item(true, bytes); }
  void Reference(std::initializer_list<uint8_t> bytes) { Item(false, bytes); }
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  // Writes one item's bytes and marks a literal with a set bit; a reference leaves its bit clear.
  // Literal, reference, literal gives the flag byte 0xA0.
  void Item(bool literal, std::initializer_list<uint8_t> bytes) {
    // The flag byte is reserved ahead of its items and filled in as they arrive. As the count
    // starts at 8, the first item opens a group, and a stream without items stays empty.
    if (items_in_group_ == 8) {
      flag_position_ = out_.size();
      out_.push_back(0);
      items_in_group_ = 0;
    }
    if (literal) out_[flag_position_] |= static_cast<uint8_t>(0x80u >> items_in_group_);
    ++items_in_group_;
    out_.insert(out_.end(), bytes);
  }

  std::vector<uint8_t> out_;
  size_t flag_position_ = 0;
  int items_in_group_ = 8;
};

// How many units from `position` on equal those `distance` units before
// them, up to `limit`. Comparing with the original is right also where the
// copy overlaps itself, since the decoder rebuilds the original exactly.
size_t MatchLength(std::span<const uint8_t> data, size_t unit, size_t position, size_t distance, size_t limit) {
  // The caller must keep distance between 1 and position, since nothing here stops a read before
  // the start of the data.
  size_t length = 0;
  const size_t units = data.size() / unit;
  while (length < limit && position + length < units &&
         std::equal(data.begin() + static_cast<ptrdiff_t>((position + length) * unit),
                    data.begin() + static_cast<ptrdiff_t>((position + length + 1) * unit),
                    data.begin() + static_cast<ptrdiff_t>((position + length - distance) * unit))) {
    ++length;
  }
  return length;
}

// Packs the three bytes into one 24-bit number, so equal keys mean equal pixels.
uint32_t PixelKey(std::span<const uint8_t> pixels, size_t position) {
  return pixels[kPixel * position] | pixels[kPixel * position + 1] << 8 | pixels[kPixel * position + 2] << 16;
}

std::vector<uint8_t> PixelStream(std::span<const uint8_t> pixels, uint32_t width) {
  constexpr size_t kMaxDistance = 4096;
  constexpr size_t kMaxCount = 16;
  FlagStreamWriter stream;
  std::unordered_map<uint32_t, size_t> last_seen;
  const size_t count = pixels.size() / kPixel;
  size_t position = 0;
  while (position < count) {
    size_t best_distance = 0;
    size_t best_length = 0;
    auto seen = last_seen.find(PixelKey(pixels, position));
    // Tries the pixel before, a two-pixel pattern, the row above with its neighbours, and the last
    // place this colour was seen. A distance of 0 stands for no candidate.
    const std::array<size_t, 6> candidates = {1,     2,          width - 1u,
                                              width, width + 1u, seen == last_seen.end() ? 0 : position - seen->second};
    for (size_t distance : candidates) {
      // Also drops what small widths produce: width 1 gives a distance of 0, and width 0 wraps to
      // a huge one.
      if (distance == 0 || distance > position || distance > kMaxDistance) continue;
      const size_t length = MatchLength(pixels, kPixel, position, distance, kMaxCount);
      // On equal lengths the earlier candidate stays.
      if (length > best_length) {
        best_length = length;
        best_distance = distance;
      }
    }
    if (best_length == 0) {
      const size_t at = kPixel * position;
      stream.Literal({pixels[at], pixels[at + 1], pixels[at + 2]});
      best_length = 1;
    } else {
      // Twelve bits of distance above four bits of length, low byte first: distance 5 and length 3
      // give 0x42, stored as 42 00. A match of one pixel is worth a reference here, as it takes
      // two bytes against a literal's three.
      const unsigned t = static_cast<unsigned>((best_distance - 1) << 4 | (best_length - 1));
      stream.Reference({static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 8)});
    }
    // Pixels covered by a reference are recorded too, so the map holds the nearest earlier place
    // of each colour.
    for (size_t i = 0; i < best_length; ++i) last_seen[PixelKey(pixels, position + i)] = position + i;
    position += best_length;
  }
  return stream.Take();
}

void Append(std::vector<uint8_t>& file, const std::vector<uint8_t>& bytes) {
  file.insert(file.end(), bytes.begin(), bytes.end());
}

// Appends the mask stream, when the picture has a mask, and records where it starts.
void AppendMask(std::vector<uint8_t>& file, const PdtPicture& picture) {
  // Without a mask the header field at 28 keeps its zero.
  if (picture.mask.empty()) return;
  // Must come before the append, while the file's size is still the start of the mask stream.
  StoreU32(file, 28, static_cast<uint32_t>(file.size()));
  Append(file, EncodeMaskStream(picture.mask));
}

// The encoders of whole files call this first, because they index the buffers without further
// checks. The product is made in size_t so that large sizes do not wrap at 32 bits where size_t is
// wider.
void CheckSizes(const PdtPicture& picture) {
  const size_t count = size_t{picture.width} * picture.height;
  if (picture.pixels.size() != kPixel * count || (!picture.mask.empty() && picture.mask.size() != count)) {
    throw std::invalid_argument("picture buffers do not match width and height");
  }
}

}  // namespace

std::vector<uint8_t> PdtHeader(bool palette_form, uint32_t width, uint32_t height, uint32_t mask_offset) {
  std::vector<uint8_t> header(kHeaderSize, 0);
  const char* magic = palette_form ? "PDT11" : "PDT10";
  // Five characters are copied; the zero byte after them comes from the fill.
  std::copy(magic, magic + 5, header.begin());
  StoreU32(header, 12, width);
  StoreU32(header, 16, height);
  StoreU32(header, 28, mask_offset);
  return header;
}

std::vector<uint8_t> EncodePixelStream(std::span<const uint8_t> pixels, uint32_t width) {
  return PixelStream(pixels, width);
}

std::vector<uint8_t> EncodeMaskStream(std::span<const uint8_t> mask) {
  constexpr size_t kMaxDistance = 256;
  constexpr size_t kMinCount = 2;
  constexpr size_t kMaxCount = 257;
  FlagStreamWriter stream;
  size_t position = 0;
  while (position < mask.size()) {
    size_t best_distance = 0;
    size_t best_length = 0;
    // Tries every distance in the window, nearest first, so the nearest of equally long matches
    // wins. The search ends early once a match cannot get longer.
    for (size_t distance = 1; distance <= std::min(position, kMaxDistance); ++distance) {
      const size_t length = MatchLength(mask, 1, position, distance, kMaxCount);
      if (length > best_length) {
        best_length = length;
        best_distance = distance;
        if (length == kMaxCount) break;
      }
    }
    if (best_length < kMinCount) {
      stream.Literal({mask[position]});
      best_length = 1;
    } else {
      // Both values are stored less their minimum, so counts 2 to 257 and distances 1 to 256 each
      // fit a byte. Ten equal bytes become one literal and a reference of length 9 at distance 1,
      // stored as 07 00.
      stream.Reference({static_cast<uint8_t>(best_length - kMinCount), static_cast<uint8_t>(best_distance - 1)});
    }
    position += best_length;
  }
  return stream.Take();
}

std::vector<uint8_t> EncodePdt24(const PdtPicture& picture) {
  CheckSizes(picture);
  std::vector<uint8_t> file = PdtHeader(false, picture.width, picture.height, 0);
  Append(file, PixelStream(picture.pixels, picture.width));
  AppendMask(file, picture);
  return file;
}

std::vector<uint8_t> EncodePdtPalette(const PdtPicture& picture) {
  constexpr size_t kMinCount = 2;
  constexpr size_t kMaxCount = 17;
  CheckSizes(picture);
  std::vector<uint8_t> file = PdtHeader(true, picture.width, picture.height, 0);
  // Makes room for the palette (32 to 1055) and the distance table (1056 to 1119), so that the
  // index stream appended later starts at 1120.
  file.resize(kIndexStreamOffset, 0);

  // Palette entries in order of first use; byte 3 of an entry is not read,
  // so it gets a value the decoder must not copy.
  std::map<uint32_t, uint8_t> palette;
  const size_t count = picture.pixels.size() / kPixel;
  std::vector<uint8_t> indices(count);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t key = PixelKey(picture.pixels, i);
    // The size is taken before the insertion, so a new colour gets the next free index. For a
    // 257th colour the cast wraps to 0, but the throw below comes before that index is used.
    auto [entry, added] = palette.try_emplace(key, static_cast<uint8_t>(palette.size()));
    if (added) {
      if (palette.size() > 256) throw std::invalid_argument("more than 256 colours for the palette form");
      const size_t at = kPaletteOffset + 4 * entry->second;
      std::copy_n(picture.pixels.begin() + static_cast<ptrdiff_t>(kPixel * i), kPixel, file.begin() + at);
      file[at + 3] = 0xA5;
    }
    indices[i] = entry->second;
  }

  // At least 3, so that w - 2 is not 0: a distance of 0 would match every index with itself.
  const size_t w = std::max<size_t>(picture.width, 3);
  const std::array<size_t, 16> distances = {1,     2,     3, 4,     6,     8,     16,    32,
                                            w - 2, w - 1, w, w + 1, w + 2, 2 * w, 3 * w, 4 * w};
  // The table goes into the file because a reference names its distance by a 4-bit entry number.
  for (size_t j = 0; j < distances.size(); ++j) {
    StoreU32(file, kDistanceTableOffset + 4 * j, static_cast<uint32_t>(distances[j]));
  }

  FlagStreamWriter stream;
  size_t position = 0;
  while (position < count) {
    size_t best_entry = 0;
    size_t best_length = 0;
    for (size_t j = 0; j < distances.size(); ++j) {
      if (distances[j] > position) continue;
      const size_t length = MatchLength(indices, 1, position, distances[j], kMaxCount);
      if (length > best_length) {
        best_length = length;
        best_entry = j;
      }
    }
    if (best_length < kMinCount) {
      stream.Literal({indices[position]});
      best_length = 1;
    } else {
      // Length less 2 in the high four bits, table entry in the low four: length 5 at distance w,
      // which is entry 10, gives 0x3A.
      stream.Reference({static_cast<uint8_t>((best_length - kMinCount) << 4 | best_entry)});
    }
    position += best_length;
  }
  Append(file, stream.Take());
  AppendMask(file, picture);
  return file;
}

PdtPicture MakeSamplePicture(uint32_t width, uint32_t height, uint32_t seed, bool with_mask, unsigned max_colours) {
  // The same arguments give the same picture, as the standard fixes this engine's output. An
  // added, removed or moved draw changes everything drawn after it.
  std::mt19937 engine(seed);
  auto random = [&engine] { return static_cast<uint32_t>(engine()); };
  PdtPicture picture{width, height, std::vector<uint8_t>(kPixel * width * height), {}};

  std::vector<uint32_t> palette(max_colours);
  for (uint32_t& colour : palette) colour = random() & 0xFFFFFF;
  // With a palette, values are reduced to an entry number; without one, the value itself is the
  // colour.
  auto colour_of = [&](uint32_t value) { return palette.empty() ? value : palette[value % palette.size()]; };

  struct Rect {
    uint32_t x0, y0, x1, y1, value;
    bool noise;
  };
  // A flat corner first, as a background keyed out in Grdat mode would be.
  std::vector<Rect> rects = {{0, 0, width / 4 + 1, height / 4 + 1, random(), false}};
  for (int i = 1; i < 6; ++i) {
    const uint32_t x0 = width ? random() % width : 0;
    const uint32_t y0 = height ? random() % height : 0;
    // The braces make the draws run left to right with every compiler. A rectangle may reach past
    // the picture's edge, where the pixel loop simply does not go. Rectangles 1 and 4 are noise.
    rects.push_back(
        {x0, y0, x0 + 1 + random() % (width / 3 + 1), y0 + 1 + random() % (height / 3 + 1), random(), i % 3 == 1});
  }

  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Without a palette, blue grows with x, green with y and red along the diagonal. With one,
      // the value steps up every 6 columns and every 10 rows, so neighbouring rows repeat: x 13, y
      // 25 gives 2 + 2 = 4.
      uint32_t value = palette.empty()
                           ? (x * 255 / width) | (y * 255 / height) << 8 | ((x + y) * 255 / (width + height)) << 16
                           : x / 6 + y / 10;
      // No early exit: where rectangles overlap, the last one wins.
      for (const Rect& rect : rects) {
        if (x >= rect.x0 && x < rect.x1 && y >= rect.y0 && y < rect.y1) {
          value = rect.noise ? random() : rect.value;
        }
      }
      const uint32_t colour = colour_of(value) & 0xFFFFFF;
      const size_t at = kPixel * (size_t{y} * width + x);
      picture.pixels[at] = static_cast<uint8_t>(colour);
      picture.pixels[at + 1] = static_cast<uint8_t>(colour >> 8);
      picture.pixels[at + 2] = static_cast<uint8_t>(colour >> 16);
    }
  }

  if (with_mask) {
    // An ellipse, opaque inside, fading out to transparent at its rim.
    constexpr int64_t kInner = 600 * 600;
    constexpr int64_t kOuter = 900 * 900;
    picture.mask.resize(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        // Scales the position to thousandths of the half width, -1000 at the left edge; the
        // division is kept valid by the lower bound of 1.
        const int64_t dx = (2 * int64_t{x} - width) * 1000 / std::max<int64_t>(width, 1);
        const int64_t dy = (2 * int64_t{y} - height) * 1000 / std::max<int64_t>(height, 1);
        const int64_t d2 = dx * dx + dy * dy;
        // Compares squared distances, so no root is needed. With dx 750 and dy 0, d2 is 562500 and
        // the value is 255 * 247500 / 450000 = 140.
        const int64_t value = d2 <= kInner ? 255 : d2 >= kOuter ? 0 : 255 * (kOuter - d2) / (kOuter - kInner);
        picture.mask[size_t{y} * width + x] = static_cast<uint8_t>(value);
      }
    }
  }
  return picture;
}

}  // namespace keldor::testing
