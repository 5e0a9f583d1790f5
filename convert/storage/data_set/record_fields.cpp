/*
 * Turns each typed field into an offset and hands it to the byte helpers, whose empty result on a
 * failed read becomes a neutral value here, so a caller cannot tell a missing field from a zero
 * one.
 */
#include "convert/storage/data_set/record_fields.h"

#include "common/byte_fields.h"
#include "common/day_number.h"
#include "common/length_text.h"

namespace kirva::storage {
namespace {
// Any negative offset, -5 as much as -1, becomes the largest size_t, a position outside any
// buffer.
std::size_t At(int offset) { return offset < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(offset); }
}  // namespace

std::uint8_t Get(ConstRecordBytes record, ByteField field) { return ReadU8(record, At(field.offset)).value_or(0); }
std::uint16_t Get(ConstRecordBytes record, WordField field) { return ReadU16(record, At(field.offset)).value_or(0); }
std::int32_t Get(ConstRecordBytes record, LongField field) { return ReadI32(record, At(field.offset)).value_or(0); }
std::int32_t Get(ConstRecordBytes record, DateField field) {
  // Falls back to no date rather than 0, which would pass for a day number.
  return ReadI32(record, At(field.offset)).value_or(kNoDate);
}
double Get(ConstRecordBytes record, MoneyField field) { return ReadDouble(record, At(field.offset)).value_or(0.0); }

std::string Get(ConstRecordBytes record, TextField field) {
  // Tested before the cast, which would turn -1 into a huge capacity and lift the limit on the
  // length byte.
  if (field.capacity < 0) return {};
  return ReadLengthText(record, At(field.offset), static_cast<std::size_t>(field.capacity)).value_or(std::string());
}

void Set(RecordBytes record, ByteField field, std::uint8_t value) { WriteU8(record, At(field.offset), value); }
void Set(RecordBytes record, WordField field, std::uint16_t value) { WriteU16(record, At(field.offset), value); }
void Set(RecordBytes record, LongField field, std::int32_t value) { WriteI32(record, At(field.offset), value); }
void Set(RecordBytes record, DateField field, std::int32_t value) { WriteI32(record, At(field.offset), value); }
void Set(RecordBytes record, MoneyField field, double value) { WriteDouble(record, At(field.offset), value); }

void Set(RecordBytes record, TextField field, std::string_view cp437) {
  if (field.capacity < 0) return;
  WriteLengthText(record, At(field.offset), static_cast<std::size_t>(field.capacity), cp437);
}

}  // namespace kirva::storage
