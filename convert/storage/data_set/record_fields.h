// Typed fields of version-2 records: a field names its offset (and a text its capacity), and
// Get/Set read and write it little-endian in a record buffer. A field that does not fit in the
// buffer reads as 0 (or an empty text) and is not written; a text's length byte is never
// trusted beyond the field's capacity. Texts are code page 437 bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kirva::storage {

using RecordBytes = std::span<std::uint8_t>;
using ConstRecordBytes = std::span<const std::uint8_t>;

struct ByteField { int offset; };
struct WordField { int offset; };
struct LongField { int offset; };    // signed 32-bit: IDs, links, counters
struct DateField { int offset; };    // signed 32-bit day number, -1 = no date
struct MoneyField { int offset; };   // 8-byte IEEE double
struct TextField { int offset; int capacity; };  // "text N": length byte + N characters


std::uint8_t Get(ConstRecordBytes record, ByteField field);
std::uint16_t Get(ConstRecordBytes record, WordField field);
std::int32_t Get(ConstRecordBytes record, LongField field);
std::int32_t Get(ConstRecordBytes record, DateField field);
double Get(ConstRecordBytes record, MoneyField field);
std::string Get(ConstRecordBytes record, TextField field);

void Set(RecordBytes record, ByteField field, std::uint8_t value);
void Set(RecordBytes record, WordField field, std::uint16_t value);
void Set(RecordBytes record, LongField field, std::int32_t value);
void Set(RecordBytes record, DateField field, std::int32_t value);
void Set(RecordBytes record, MoneyField field, double value);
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
