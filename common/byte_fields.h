// Little-endian fields of on-disk layouts, read and written at a byte offset of a span.
// Every access is bounds-checked: a read that does not fit gives no value, a write that does not
// fit changes nothing and returns false. ByteReader and ByteWriter walk a span in sequence and
// remember the first failure, so a layout can be read field by field and checked once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kirva {

using ConstBytes = std::span<const uint8_t>;
using Bytes = std::span<uint8_t>;

// True when `count` bytes at `offset` lie inside a span of `size` bytes (no overflow).
constexpr bool FieldFits(size_t size, size_t offset, size_t count) {
  return offset <= size && count <= size - offset;
}

std::optional<uint8_t> ReadU8(ConstBytes bytes, size_t offset);
std::optional<uint16_t> ReadU16(ConstBytes bytes, size_t offset);
std::optional<int16_t> ReadI16(ConstBytes bytes, size_t offset);
std::optional<uint32_t> ReadU32(ConstBytes bytes, size_t offset);
std::optional<int32_t> ReadI32(ConstBytes bytes, size_t offset);
std::optional<double> ReadDouble(ConstBytes bytes, size_t offset);  // 8-byte IEEE

bool WriteU8(Bytes bytes, size_t offset, uint8_t value);
bool WriteU16(Bytes bytes, size_t offset, uint16_t value);
bool WriteI16(Bytes bytes, size_t offset, int16_t value);
bool WriteU32(Bytes bytes, size_t offset, uint32_t value);
bool WriteI32(Bytes bytes, size_t offset, int32_t value);
bool WriteDouble(Bytes bytes, size_t offset, double value);

// Raw bytes: `count` bytes at `offset` as a (possibly binary) string; no value if out of bounds.
std::optional<std::string> ReadRaw(ConstBytes bytes, size_t offset, size_t count);
bool WriteRaw(Bytes bytes, size_t offset, std::string_view data);

// Sequential reader. After a failed read every later read fails too and returns 0 / empty.
class ByteReader {
 public:
  explicit ByteReader(ConstBytes bytes) : bytes_(bytes) {}
  uint8_t U8();
  uint16_t U16();
  int16_t I16();
  uint32_t U32();
  int32_t I32();
  double Double();
  std::string Raw(size_t count);
  // A length byte then that many bytes (a length-prefixed text stored at its own length).
  std::string ShortText();
  void Skip(size_t count);
  void Seek(size_t offset);  // fails beyond the end
  size_t position() const { return position_; }
  size_t remaining() const { return ok_ ? bytes_.size() - position_ : 0; }
  bool ok() const { return ok_; }

 private:
  bool Take(size_t count, size_t& at);
  template <typename T>
  T Next(std::optional<T> (*read)(ConstBytes, size_t)) {
    size_t at;
    return Take(sizeof(T), at) ? *read(bytes_, at) : T{};
  }
  ConstBytes bytes_;
  size_t position_ = 0;
  bool ok_ = true;
};

// Sequential writer over a fixed span. After a failed write every later write is skipped.
class ByteWriter {
 public:
  explicit ByteWriter(Bytes bytes) : bytes_(bytes) {}
  void U8(uint8_t value);
  void U16(uint16_t value);
  void I16(int16_t value);
  void U32(uint32_t value);
  void I32(int32_t value);
  void Double(double value);
  void Raw(std::string_view data);
  // A length byte then the text; texts over 255 characters fail.
  void ShortText(std::string_view text);
  void Skip(size_t count);
  void Seek(size_t offset);
  size_t position() const { return position_; }
  bool ok() const { return ok_; }

 private:
  bool Take(size_t count, size_t& at);
  template <typename T>
  void Put(bool (*write)(Bytes, size_t, T), T value) {
    size_t at;
    if (Take(sizeof(T), at)) write(bytes_, at, value);
  }
  Bytes bytes_;
  size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace kirva
