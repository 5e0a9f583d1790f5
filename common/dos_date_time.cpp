/*
 * Packs calendar dates and times into 16-bit DOS fields and unpacks them with a check of each
 * part. The functions on day and second numbers are built from these and from the day number
 * conversions, and pass a missing value on as no value, kNoDate or kNoTime.
 */
#include "common/dos_date_time.h"

namespace kirva {

std::optional<uint16_t> PackDosDate(const CalendarDate& date) {
  if (!IsValidDate(date.year, date.month, date.day)) return std::nullopt;
  // The year has seven bits, so 127 is the largest offset from 1980.
  if (date.year < 1980 || date.year > 1980 + 127) return std::nullopt;
  return uint16_t(((date.year - 1980) << 9) | (date.month << 5) | date.day);
}

std::optional<uint16_t> PackDosTime(const TimeOfDay& time) {
  // A part that is too large would spill into its neighbour: minute 64 would set the lowest hour
  // bit.
  if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
      time.second > 59)
    return std::nullopt;
  return uint16_t((time.hour << 11) | (time.minute << 5) | (time.second / 2));
}

std::optional<CalendarDate> UnpackDosDate(uint16_t packed) {
  const CalendarDate date{1980 + (packed >> 9), (packed >> 5) & 0x0F, packed & 0x1F};
  if (!IsValidDate(date.year, date.month, date.day)) return std::nullopt;
  return date;
}

std::optional<TimeOfDay> UnpackDosTime(uint16_t packed) {
  const TimeOfDay time{packed >> 11, (packed >> 5) & 0x3F, (packed & 0x1F) * 2};
  // The five bits for seconds can hold 30 and 31, which double to 60 and 62.
  if (time.hour > 23 || time.minute > 59 || time.second > 59) return std::nullopt;
  return time;
}

// The cast comes before the shift so that a high date bit does not land in the sign of an int.
// With the date on top, file times compare in time order.
uint32_t DosFileTime(const DosDateTime& stamp) { return uint32_t(stamp.date) << 16 | stamp.time; }

DosDateTime SplitDosFileTime(uint32_t file_time) {
  return DosDateTime{uint16_t(file_time >> 16), uint16_t(file_time & 0xFFFF)};
}

std::optional<DosDateTime> DosDateTimeOf(int32_t day_number, int32_t second_of_day) {
  const auto date = DateOfDayNumber(day_number);
  const auto time = TimeOfSecondOfDay(second_of_day);
  if (!date || !time) return std::nullopt;
  // A valid day may still lie outside 1980 to 2107, so packing is checked again.
  const auto packed_date = PackDosDate(*date);
  const auto packed_time = PackDosTime(*time);
  if (!packed_date || !packed_time) return std::nullopt;
  return DosDateTime{*packed_date, *packed_time};
}

int32_t DayNumberOfDosDate(uint16_t packed) {
  const auto date = UnpackDosDate(packed);
  return date ? DayNumber(*date) : kNoDate;
}

int32_t SecondOfDayOfDosTime(uint16_t packed) {
  const auto time = UnpackDosTime(packed);
  return time ? SecondOfDay(*time) : kNoTime;
}

}  // namespace kirva
