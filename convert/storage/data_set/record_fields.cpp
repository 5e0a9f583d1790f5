/*
 * Moves text fields between strings and record buffers; a field of negative capacity reads as
 * empty and is not written.
 */
#include "convert/storage/data_set/record_fields.h"

#include "common/length_text.h"

namespace kirva::storage {
namespace {
// A negative offset becomes the largest size_t, a position beyond any record buffer.
std::size_t At(int offset) { return offset < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(offset); }
}  // namespace

std::string Get(ConstRecordBytes record, TextField field) {
  if (field.capacity < 0) return {};
  return ReadLengthText(record, At(field.offset), static_cast<std::size_t>(field.capacity)).value_or(std::string());
}

void Set(RecordBytes record, TextField field, std::string_view cp437) {
  if (field.capacity < 0) return;
  WriteLengthText(record, At(field.offset), static_cast<std::size_t>(field.capacity), cp437);
}

}  // namespace kirva::storage
