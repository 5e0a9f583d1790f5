/*
 * Converts integers of 1 to 8 bytes with shifts, so the stored order does not depend on the host,
 * and handles signed and floating fields by reinterpreting the bits of an unsigned one. The free
 * functions test the range before they touch the span. The sequential reader and writer claim a
 * range through Take, which advances the position, and pass the claimed offset to those same
 * functions. Once ok_ is cleared nothing sets it again, not even Seek.
 */
#include "common/byte_fields.h"

#include <bit>
#include <cstring>

namespace kirva {

namespace {

template <typename T>
std::optional<T> ReadLittle(ConstBytes bytes, size_t offset) {
  if (!FieldFits(bytes.size(), offset, sizeof(T))) return std::nullopt;
  uint64_t value = 0;
  // Each byte is widened to 64 bits before the shift, because a shift of up to 56 would overflow
  // an int. Bytes 34 12 give 0x34 | 0x12 << 8 = 0x1234.
  for (size_t i = 0; i < sizeof(T); ++i) value |= uint64_t(bytes[offset + i]) << (8 * i);
  return static_cast<T>(value);
}

template <typename T>
bool WriteLittle(Bytes bytes, size_t offset, T value) {
  if (!FieldFits(bytes.size(), offset, sizeof(T))) return false;
  const uint64_t bits = static_cast<uint64_t>(value);
  for (size_t i = 0; i < sizeof(T); ++i) bytes[offset + i] = uint8_t(bits >> (8 * i));
  return true;
}

}  // namespace

std::optional<uint8_t> ReadU8(ConstBytes bytes, size_t offset) { return ReadLittle<uint8_t>(bytes, offset); }
std::optional<uint16_t> ReadU16(ConstBytes bytes, size_t offset) { return ReadLittle<uint16_t>(bytes, offset); }
std::optional<int16_t> ReadI16(ConstBytes bytes, size_t offset) {
  const auto raw = ReadLittle<uint16_t>(bytes, offset);
  if (!raw) return std::nullopt;
  // Keeps the bit pattern and changes only its meaning: 0xFFFE becomes -2.
  return std::bit_cast<int16_t>(*raw);
}
std::optional<uint32_t> ReadU32(ConstBytes bytes, size_t offset) { return ReadLittle<uint32_t>(bytes, offset); }
std::optional<int32_t> ReadI32(ConstBytes bytes, size_t offset) {
  const auto raw = ReadLittle<uint32_t>(bytes, offset);
  if (!raw) return std::nullopt;
  return std::bit_cast<int32_t>(*raw);
}
std::optional<double> ReadDouble(ConstBytes bytes, size_t offset) {
  const auto raw = ReadLittle<uint64_t>(bytes, offset);
  if (!raw) return std::nullopt;
  return std::bit_cast<double>(*raw);
}

bool WriteU8(Bytes bytes, size_t offset, uint8_t value) { return WriteLittle(bytes, offset, value); }
bool WriteU16(Bytes bytes, size_t offset, uint16_t value) { return WriteLittle(bytes, offset, value); }
bool WriteI16(Bytes bytes, size_t offset, int16_t value) {
  return WriteLittle(bytes, offset, std::bit_cast<uint16_t>(value));
}
bool WriteU32(Bytes bytes, size_t offset, uint32_t value) { return WriteLittle(bytes, offset, value); }
bool WriteI32(Bytes bytes, size_t offset, int32_t value) {
  return WriteLittle(bytes, offset, std::bit_cast<uint32_t>(value));
}
bool WriteDouble(Bytes bytes, size_t offset, double value) {
  return WriteLittle(bytes, offset, std::bit_cast<uint64_t>(value));
}

std::optional<std::string> ReadRaw(ConstBytes bytes, size_t offset, size_t count) {
  if (!FieldFits(bytes.size(), offset, count)) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset), count);
}

bool WriteRaw(Bytes bytes, size_t offset, std::string_view data) {
  if (!FieldFits(bytes.size(), offset, data.size())) return false;
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  // Writing nothing still succeeds, also at the very end of the span.
  if (!data.empty()) std::memcpy(bytes.data() + offset, data.data(), data.size());
  return true;
}

// On failure the position stays where it was and `at` is not set, so callers may use `at` only
// after true. A count of 0 succeeds even at the end, as long as no earlier step failed.
bool ByteReader::Take(size_t count, size_t& at) {
  if (!ok_ || !FieldFits(bytes_.size(), position_, count)) {
    ok_ = false;
    return false;
  }
  at = position_;
  position_ += count;
  return true;
}

uint8_t ByteReader::U8() { return Next(ReadU8); }
uint16_t ByteReader::U16() { return Next(ReadU16); }
int16_t ByteReader::I16() { return Next(ReadI16); }
uint32_t ByteReader::U32() { return Next(ReadU32); }
int32_t ByteReader::I32() { return Next(ReadI32); }
double ByteReader::Double() { return Next(ReadDouble); }
std::string ByteReader::Raw(size_t count) {
  size_t at;
  // Take has already checked this very range, so the optional holds a value and can be
  // dereferenced.
  return Take(count, at) ? *ReadRaw(bytes_, at, count) : std::string();
}
std::string ByteReader::ShortText() {
  // If the length byte cannot be read, U8 gives 0 and Raw(0) fails as well because ok_ is already
  // false, so the result is empty either way.
  const uint8_t length = U8();
  return Raw(length);
}
void ByteReader::Skip(size_t count) {
  size_t at;
  Take(count, at);
}
void ByteReader::Seek(size_t offset) {
  // An offset equal to the size is accepted and leaves nothing to read. Moving backwards is
  // allowed too.
  if (!ok_ || offset > bytes_.size()) {
    ok_ = false;
    return;
  }
  position_ = offset;
}

bool ByteWriter::Take(size_t count, size_t& at) {
  if (!ok_ || !FieldFits(bytes_.size(), position_, count)) {
    ok_ = false;
    return false;
  }
  at = position_;
  position_ += count;
  return true;
}

void ByteWriter::U8(uint8_t value) { Put(WriteU8, value); }
void ByteWriter::U16(uint16_t value) { Put(WriteU16, value); }
void ByteWriter::I16(int16_t value) { Put(WriteI16, value); }
void ByteWriter::U32(uint32_t value) { Put(WriteU32, value); }
void ByteWriter::I32(int32_t value) { Put(WriteI32, value); }
void ByteWriter::Double(double value) { Put(WriteDouble, value); }
void ByteWriter::Raw(std::string_view data) {
  size_t at;
  if (Take(data.size(), at)) WriteRaw(bytes_, at, data);
}
void ByteWriter::ShortText(std::string_view text) {
  // Tested before anything is written, since a longer size would be cut to its low byte: 256 would
  // be stored as 0. A shorter text that does not fit fails only in Raw, after its length byte is
  // stored, so the output counts only if ok() holds.
  if (text.size() > 255) {
    ok_ = false;
    return;
  }
  U8(uint8_t(text.size()));
  Raw(text);
}
// Moves past the bytes without changing them, so a gap keeps what the span held before.
void ByteWriter::Skip(size_t count) {
  size_t at;
  Take(count, at);
}
void ByteWriter::Seek(size_t offset) {
  if (!ok_ || offset > bytes_.size()) {
    ok_ = false;
    return;
  }
  position_ = offset;
}

}  // namespace kirva
