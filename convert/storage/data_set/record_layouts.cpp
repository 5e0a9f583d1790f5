/*
 * Resets a buffer to a blank record of a type, with ID and kind still 0 for the caller to set.
 */
#include "convert/storage/data_set/record_layouts.h"

#include <algorithm>

#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {

void StartRecord(RecordBytes record, int type, std::int32_t change_date) {
  std::size_t length = record.size();
  if (IsRecordType(type) && type != kDefault) {
    // Bytes past the type's length keep their old content, and a shorter buffer caps the fill.
    length = std::min<std::size_t>(length, static_cast<std::size_t>(TypeInfo(type).length));
  }
  std::fill_n(record.begin(), length, std::uint8_t{0});
  Set(record, header::kType, static_cast<std::uint8_t>(type));
  Set(record, header::kStamp, header::kBuiltStamp);
  Set(record, header::kChangeDate, change_date);
}

}  // namespace kirva::storage
