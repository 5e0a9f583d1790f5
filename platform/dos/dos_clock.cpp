/*
 * Gives the date and time from an installed clock function or, when none is set, from the host's
 * local time. TodayDayNumber and NowSecondOfDay each take their own reading, so a caller that
 * needs both for the same moment should use one ReadClock.
 */
#include "platform/dos/dos_clock.h"

#include <sys/time.h>

#include <ctime>

namespace dos {

namespace {

ClockSource& Source() {
  static ClockSource source;
  return source;
}

ClockReading HostClock() {
  struct timeval now {};
  gettimeofday(&now, nullptr);
  struct tm local {};
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  ClockReading reading;
  reading.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  reading.weekday = local.tm_wday;
  // A leap second can arrive as 60; it is held at 59.
  reading.time = {local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec};
  // Microseconds cut down to hundredths: 987654 gives 98.
  reading.hundredths = int(now.tv_usec / 10000);
  return reading;
}

}  // namespace

void SetClock(ClockSource source) { Source() = std::move(source); }

ClockReading ReadClock() { return Source() ? Source()() : HostClock(); }

int32_t TodayDayNumber() { return kirva::DayNumber(ReadClock().date); }

int32_t NowSecondOfDay() { return kirva::SecondOfDay(ReadClock().time); }

ClockReading FixedClockReading(int year, int month, int day, int hour, int minute, int second) {
  ClockReading reading;
  reading.date = {year, month, day};
  reading.weekday = kirva::Weekday(kirva::DayNumber(year, month, day));
  reading.time = {hour, minute, second};
  return reading;
}

}  // namespace dos
