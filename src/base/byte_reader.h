// Bounds-checked reading of little-endian data out of a byte buffer.
//
// Every decoder reads its input through this class: a read that would run
// past the end yields nothing and leaves the position where it was, so no
// header, count or offset in a file can make us read outside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace keldor {

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data, size_t position = 0)
      : data_(data), position_(position <= data.size() ? position : data.size()) {}

  size_t position() const { return position_; }
  size_t size() const { return data_.size(); }
  size_t remaining() const { return data_.size() - position_; }
  bool AtEnd() const { return position_ == data_.size(); }

  bool Seek(size_t position) {
    if (position > data_.size()) return false;
    position_ = position;
    return true;
  }

  bool Skip(size_t count) {
    if (count > remaining()) return false;
    position_ += count;
    return true;
  }

  std::optional<uint8_t> U8() {
    if (remaining() < 1) return std::nullopt;
    return data_[position_++];
  }

  std::optional<uint16_t> U16() {
    if (remaining() < 2) return std::nullopt;
    uint16_t value = static_cast<uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
    position_ += 2;
    return value;
  }

  std::optional<uint32_t> U32() {
    if (remaining() < 4) return std::nullopt;
    uint32_t value = static_cast<uint32_t>(data_[position_]) | static_cast<uint32_t>(data_[position_ + 1]) << 8 |
                     static_cast<uint32_t>(data_[position_ + 2]) << 16 |
                     static_cast<uint32_t>(data_[position_ + 3]) << 24;
    position_ += 4;
    return value;
  }

  std::optional<std::span<const uint8_t>> Bytes(size_t count) {
    if (count > remaining()) return std::nullopt;
    auto bytes = data_.subspan(position_, count);
    position_ += count;
    return bytes;
  }

  // Reads at a fixed offset without moving the position.
  std::optional<uint32_t> U32At(size_t offset) const {
    ByteReader at(data_);
    if (!at.Seek(offset)) return std::nullopt;
    return at.U32();
  }

  // True when the buffer holds exactly these bytes at the offset.
  bool HasBytesAt(size_t offset, std::span<const uint8_t> expected) const {
    if (offset > data_.size() || expected.size() > data_.size() - offset) return false;
    for (size_t i = 0; i < expected.size(); ++i) {
      if (data_[offset + i] != expected[i]) return false;
    }
    return true;
  }

  // Magics are compared with their terminator, so callers pass the NUL
  // inside the view: std::string_view("PACL", 5).
  bool HasBytesAt(size_t offset, std::string_view expected) const {
    return HasBytesAt(offset,
                      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(expected.data()), expected.size()));
  }

 private:
  std::span<const uint8_t> data_;
  size_t position_;
};

// Little-endian stores into a buffer the caller has sized.
inline void StoreU16(std::span<uint8_t> out, size_t offset, uint16_t value) {
  out[offset] = static_cast<uint8_t>(value);
  out[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void StoreU32(std::span<uint8_t> out, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace keldor
