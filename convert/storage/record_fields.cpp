/*
 * Reads and writes typed values at given offsets in a raw record, low byte first whatever the
 * host's byte order. Each access is checked against the record size: a read that does not fit
 * yields zero, kNoDate or an empty string, and a write that does not fit leaves the record
 * untouched, with no error reported. Dates share the four-byte path of the long fields, and text
 * is a length byte followed by its characters.
 */
#include "convert/storage/record_fields.h"

#include <bit>
#include <cstring>

namespace kirva::storage {
namespace {

// The sign tests must come before the cast: a negative offset would become a huge size_t and the
// sum could wrap.
bool Fits(std::size_t size, int offset, int width) {
  return offset >= 0 && width >= 0 && static_cast<std::size_t>(offset) + width <= size;
}

std::uint64_t ReadLittle(ConstRecordBytes record, int offset, int width) {
  std::uint64_t value = 0;
  // Runs from the highest byte down: bytes 34 12 (hex) give 0x12, then 0x1234.
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | record[offset + i];
  return value;
}

void WriteLittle(RecordBytes record, int offset, int width, std::uint64_t value) {
  for (int i = 0; i < width; ++i) {
    record[offset + i] = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
}

}  // namespace

std::uint8_t Get(ConstRecordBytes record, ByteField field) {
  return Fits(record.size(), field.offset, 1) ? record[field.offset] : 0;
}

std::uint16_t Get(ConstRecordBytes record, WordField field) {
  return Fits(record.size(), field.offset, 2) ? static_cast<std::uint16_t>(ReadLittle(record, field.offset, 2)) : 0;
}

std::int32_t Get(ConstRecordBytes record, LongField field) {
  if (!Fits(record.size(), field.offset, 4)) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLittle(record, field.offset, 4)));
}

std::int32_t Get(ConstRecordBytes record, DateField field) {
  if (!Fits(record.size(), field.offset, 4)) return kNoDate;
  return Get(record, LongField{field.offset});
}

double Get(ConstRecordBytes record, MoneyField field) {
  if (!Fits(record.size(), field.offset, 8)) return 0.0;
  return std::bit_cast<double>(ReadLittle(record, field.offset, 8));
}

std::string Get(ConstRecordBytes record, TextField field) {
  if (!Fits(record.size(), field.offset, 1)) return {};
  int length = record[field.offset];
  // The stored length is only an upper bound: length byte 200, capacity 10, offset 2 and a record
  // of 8 bytes give 10, then 5.
  if (length > field.capacity) length = field.capacity;
  int available = static_cast<int>(record.size()) - field.offset - 1;
  if (length > available) length = available;
  return std::string(reinterpret_cast<const char*>(record.data()) + field.offset + 1, length);
}

void Set(RecordBytes record, ByteField field, std::uint8_t value) {
  if (Fits(record.size(), field.offset, 1)) record[field.offset] = value;
}

void Set(RecordBytes record, WordField field, std::uint16_t value) {
  if (Fits(record.size(), field.offset, 2)) WriteLittle(record, field.offset, 2, value);
}

void Set(RecordBytes record, LongField field, std::int32_t value) {
  if (Fits(record.size(), field.offset, 4)) WriteLittle(record, field.offset, 4, static_cast<std::uint32_t>(value));
}

void Set(RecordBytes record, DateField field, std::int32_t value) { Set(record, LongField{field.offset}, value); }

void Set(RecordBytes record, MoneyField field, double value) {
  if (Fits(record.size(), field.offset, 8)) WriteLittle(record, field.offset, 8, std::bit_cast<std::uint64_t>(value));
}

void Set(RecordBytes record, TextField field, std::string_view cp437) {
  // Needs room for the full capacity, however short the text. Longer text is cut; bytes after a
  // shorter one keep their old contents.
  if (!Fits(record.size(), field.offset, field.capacity + 1)) return;
  std::size_t length = cp437.size() < static_cast<std::size_t>(field.capacity) ? cp437.size() : field.capacity;
  record[field.offset] = static_cast<std::uint8_t>(length);
  std::memcpy(record.data() + field.offset + 1, cp437.data(), length);
}

}  // namespace kirva::storage
