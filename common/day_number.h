// Day numbers and second-of-day numbers: the one calendar both programs store.
// A day number counts days from 1 January 1600 (day 0) in the Gregorian calendar with the
// 4000-year exception, valid up to 31 December 3999 (day 876581); a second-of-day number counts
// seconds since midnight (0..86399). -1 means "no date" / "no time". Both directions are exact
// inverses over the valid range; anything outside it gives -1 or no value, never a crash.
#pragma once

#include <cstdint>
#include <optional>

namespace kirva {

inline constexpr int32_t kNoDate = -1;
inline constexpr int32_t kNoTime = -1;
inline constexpr int32_t kLastDayNumber = 876581;  // 31 December 3999
inline constexpr int kFirstYear = 1600;
inline constexpr int kLastYear = 3999;

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// Divisible by 4 and not by 4000, and either not by 100 or by 400.
bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// A real calendar date between 1 January 1600 and 31 December 3999.
bool IsValidDate(int year, int month, int day);

// kNoDate for a date that is not valid.
int32_t DayNumber(int year, int month, int day);
int32_t DayNumber(const CalendarDate& date);
// No value for a number outside 0..kLastDayNumber.
std::optional<CalendarDate> DateOfDayNumber(int32_t day_number);

// ((hour mod 24) * 3600 + minute * 60 + second) mod 86400; kNoTime when a part is negative.
int32_t SecondOfDay(int hour, int minute, int second);
int32_t SecondOfDay(const TimeOfDay& time);
// No value for a number outside 0..86399.
std::optional<TimeOfDay> TimeOfSecondOfDay(int32_t second_of_day);

// 0 is Sunday ... 6 Saturday (day 0 was a Saturday); -1 for no date.
int Weekday(int32_t day_number);

}  // namespace kirva
