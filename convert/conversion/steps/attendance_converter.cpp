#include "convert/conversion/steps/attendance_converter.h"

#include "common/date_text.h"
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
  std::span<std::uint8_t> v2(run.version2_buffer.data(),
                             static_cast<std::size_t>(storage::TypeInfo(storage::kAttendance).length));
  storage::StartRecord(v2, storage::kAttendance, run.conversion_date);
  Set(v2, storage::header::kId, Get(record, old::kId));
  Set(v2, now::kMemberId, Get(record, old::kMemberId));
  Set(v2, now::kGroupId, Get(record, old::kGroupId));
  Set(v2, now::kMeetingId, Get(record, old::kMeetingId));
  Set(v2, now::kDate, ReadDateText(Get(record, old::kDate), v1::kDatePattern));
  Set(v2, now::kCode, Get(record, old::kCode));
  if (!run.data_set.DsStore(v2, storage::kAttendance)) {
    run.log.WriteLine("Could NOT convert an Attendance record  Dated: " +
                      WriteDateText(Get(v2, now::kDate), run.system_data.date_pattern));
    return true;
  }
  CountConverted(run, storage::kAttendance, Get(v2, storage::header::kId));
  return true;
}

}  // namespace kirva::conversion
