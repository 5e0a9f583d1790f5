// DOS packed date and time, and their conversion to and from day and second-of-day numbers.
// Packed date: bits 15-9 year - 1980, 8-5 month, 4-0 day. Packed time: bits 15-11 hour,
// 10-5 minute, 4-0 seconds / 2. A file time as one long holds the date in the high word and the
// time in the low word. Values that cannot be packed (before 1980, after 2107) or unpacked
// (month 0, day 31 February, ...) give no value; nothing here crashes on any bit pattern.
#pragma once

#include <cstdint>
#include <optional>

#include "common/day_number.h"

namespace kirva {

struct DosDateTime {
  uint16_t date = 0;
  uint16_t time = 0;
  friend bool operator==(const DosDateTime&, const DosDateTime&) = default;
};

std::optional<uint16_t> PackDosDate(const CalendarDate& date);
std::optional<uint16_t> PackDosTime(const TimeOfDay& time);  // seconds rounded down to even
std::optional<CalendarDate> UnpackDosDate(uint16_t packed);
std::optional<TimeOfDay> UnpackDosTime(uint16_t packed);

// The long form: date << 16 | time.
uint32_t DosFileTime(const DosDateTime& stamp);
DosDateTime SplitDosFileTime(uint32_t file_time);

// From day and second-of-day numbers; no value when either is -1 or outside the packable years.
std::optional<DosDateTime> DosDateTimeOf(int32_t day_number, int32_t second_of_day);
// To day and second-of-day numbers; kNoDate / kNoTime when the field does not hold a real value.
int32_t DayNumberOfDosDate(uint16_t packed);
int32_t SecondOfDayOfDosTime(uint16_t packed);

}  // namespace kirva
