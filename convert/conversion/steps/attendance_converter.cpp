/*
 * Copies a live version-1 attendance record into the shared version-2 buffer, keeping its ID and
 * links, and hands it over for storing.
 */
#include "convert/conversion/steps/attendance_converter.h"

#include "common/date_text.h"
#include "convert/conversion/steps/converted_record.h"
#include "convert/conversion/version1/version1_layouts.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace old = v1::attendance;
namespace now = storage::attendance;
using storage::Get;
using storage::Set;

}  // namespace

bool ConvertAttendance(ConversionRun& run, std::span<const std::uint8_t> record) {
  if (!StartConverterCall(run, record)) return false;
  std::span<std::uint8_t> v2 = BeginConvertedRecord(run, storage::kAttendance, Get(record, old::kId));
  Set(v2, now::kMemberId, Get(record, old::kMemberId));
  Set(v2, now::kGroupId, Get(record, old::kGroupId));
  Set(v2, now::kMeetingId, Get(record, old::kMeetingId));
  // The date changes from text in the fixed version-1 pattern to a day number. The failure text
  // below turns it back into text, but in the data set's own pattern, so the two patterns must not
  // be swapped.
  Set(v2, now::kDate, ReadDateText(Get(record, old::kDate), v1::kDatePattern));
  Set(v2, now::kCode, Get(record, old::kCode));
  StoreConvertedRecord(run, v2, storage::kAttendance,
                       "Could NOT convert an Attendance record  Dated: " +
                           WriteDateText(Get(v2, now::kDate), run.system_data.date_pattern));
  return true;
}

}  // namespace kirva::conversion
