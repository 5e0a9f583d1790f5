// Today's date and the time of day as DOS gives them (local time, hundredths of a second).
// Tests put a clock of their own in place with SetClock; an empty function restores the host's.
#pragma once

#include <cstdint>
#include <functional>

#include "common/day_number.h"

namespace dos {

struct ClockReading {
  kirva::CalendarDate date;
  int weekday = 0;  // 0 Sunday .. 6 Saturday
  kirva::TimeOfDay time;
  int hundredths = 0;
};

using ClockSource = std::function<ClockReading()>;
void SetClock(ClockSource source);

ClockReading ReadClock();
int32_t TodayDayNumber();
int32_t NowSecondOfDay();

// A reading for a fixed moment (weekday filled in), for tests.
ClockReading FixedClockReading(int year, int month, int day, int hour, int minute, int second);

}  // namespace dos
