// Typed fields of version-2 records: a field names its offset (and a text its capacity), and
// Get/Set read and write it little-endian in a record buffer. A field that does not fit in the
// buffer reads as 0 (or an empty text) and is not written; a text's length byte is never
// trusted beyond the field's capacity. Texts are code page 437 bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "common/byte_fields.h"
#include "common/day_number.h"

namespace kirva::storage {

using RecordBytes = std::span<std::uint8_t>;
using ConstRecordBytes = std::span<const std::uint8_t>;

struct ByteField { int offset; };
struct WordField { int offset; };
struct LongField { int offset; };    // signed 32-bit: IDs, links, counters
struct DateField { int offset; };    // signed 32-bit day number, -1 = no date
struct MoneyField { int offset; };   // 8-byte IEEE double
struct TextField { int offset; int capacity; };  // "text N": length byte + N characters


// The fixed-size fields are read and written inline: the conversion reads millions of them,
// where a call and an optional per field cost more than the load itself.
namespace field_bytes {
inline bool Fits(std::size_t size, int offset, std::size_t width) {
  return offset >= 0 && FieldFits(size, static_cast<std::size_t>(offset), width);
}
template <typename T>
T LittleToNative(T value) {
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof(T) == 2) return static_cast<T>(__builtin_bswap16(value));
    if constexpr (sizeof(T) == 4) return static_cast<T>(__builtin_bswap32(value));
    if constexpr (sizeof(T) == 8) return static_cast<T>(__builtin_bswap64(value));
  }
  return value;
}
template <typename T>
T Load(ConstRecordBytes record, int offset) {
  T value;
  std::memcpy(&value, record.data() + offset, sizeof value);
  return LittleToNative(value);
}
template <typename T>
void Store(RecordBytes record, int offset, T value) {
  value = LittleToNative(value);
  std::memcpy(record.data() + offset, &value, sizeof value);
}
template <typename T>
T Read(ConstRecordBytes record, int offset, T otherwise) {
  return Fits(record.size(), offset, sizeof(T)) ? Load<T>(record, offset) : otherwise;
}
template <typename T>
void Write(RecordBytes record, int offset, T value) {
  if (Fits(record.size(), offset, sizeof(T))) Store<T>(record, offset, value);
}
}  // namespace field_bytes

inline std::uint8_t Get(ConstRecordBytes record, ByteField field) {
  return field_bytes::Read<std::uint8_t>(record, field.offset, 0);
}
inline std::uint16_t Get(ConstRecordBytes record, WordField field) {
  return field_bytes::Read<std::uint16_t>(record, field.offset, 0);
}
inline std::int32_t Get(ConstRecordBytes record, LongField field) {
  return static_cast<std::int32_t>(field_bytes::Read<std::uint32_t>(record, field.offset, 0));
}
inline std::int32_t Get(ConstRecordBytes record, DateField field) {
  return static_cast<std::int32_t>(
      field_bytes::Read<std::uint32_t>(record, field.offset, static_cast<std::uint32_t>(kNoDate)));
}
inline double Get(ConstRecordBytes record, MoneyField field) {
  return std::bit_cast<double>(field_bytes::Read<std::uint64_t>(record, field.offset, 0));
}
std::string Get(ConstRecordBytes record, TextField field);

inline void Set(RecordBytes record, ByteField field, std::uint8_t value) {
  field_bytes::Write(record, field.offset, value);
}
inline void Set(RecordBytes record, WordField field, std::uint16_t value) {
  field_bytes::Write(record, field.offset, value);
}
inline void Set(RecordBytes record, LongField field, std::int32_t value) {
  field_bytes::Write(record, field.offset, static_cast<std::uint32_t>(value));
}
inline void Set(RecordBytes record, DateField field, std::int32_t value) {
  field_bytes::Write(record, field.offset, static_cast<std::uint32_t>(value));
}
inline void Set(RecordBytes record, MoneyField field, double value) {
  field_bytes::Write(record, field.offset, std::bit_cast<std::uint64_t>(value));
}
// Keeps the first `capacity` characters; the bytes behind the text are left as they are.
void Set(RecordBytes record, TextField field, std::string_view cp437);

// The field of entry `index` (from 0) of a repeated group whose entry 0 is `first`.
template <typename Field>
constexpr Field Nth(Field first, int index, int stride) {
  Field field = first;
  field.offset += index * stride;
  return field;
}

}  // namespace kirva::storage
