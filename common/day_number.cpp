/*
 * Converts between calendar dates and day numbers, and between times and seconds of the day.
 * DayNumber and DateOfDayNumber are inverses that count years from March, with January and
 * February 1600 handled apart; a change to one needs the matching change in the other. Validity
 * rests on DaysInMonth, which in turn rests on IsLeapYear.
 */
#include "common/day_number.h"

namespace kirva {

namespace {
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// The number of seconds in a day, used as modulus and as upper bound.
constexpr int32_t kDaysPerDay = 86400;
}  // namespace

bool IsLeapYear(int year) {
  // 4000 must be tested first, since it would pass the rule for 400 below.
  if (year % 4 != 0 || year % 4000 == 0) return false;
  return year % 100 != 0 || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return kMonthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool IsValidDate(int year, int month, int day) {
  if (year < kFirstYear || year > kLastYear) return false;
  // A month outside 1..12 has 0 days, so no day passes and the month needs no test of its own.
  return day >= 1 && day <= DaysInMonth(year, month);
}

int32_t DayNumber(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) return kNoDate;
  // January and February 1600 would need year 1599 in the March-based count below.
  if (year == 1600 && month == 1) return day - 1;
  if (year == 1600 && month == 2) return day + 30;
  // Count years from March so that the leap day ends the counted year.
  int32_t m = month;
  int32_t y = year;
  if (m > 2) {
    m -= 3;
  } else {
    m += 9;
    y -= 1;
  }
  y -= 1600;
  // The terms are whole days in years, in centuries and in months since March. For 15 June 1993, m
  // is 3 and y is 393: 33968 + 109572 + 92 + 15 + 59 = 143706.
  return (y % 100) * 1461 / 4 + (y / 100) * 146097 / 4 + (153 * m + 2) / 5 + day + 59;
}

int32_t DayNumber(const CalendarDate& date) { return DayNumber(date.year, date.month, date.day); }

std::optional<CalendarDate> DateOfDayNumber(int32_t day_number) {
  if (day_number < 0 || day_number > kLastDayNumber) return std::nullopt;
  if (day_number < 31) return CalendarDate{1600, 1, day_number + 1};
  if (day_number < 60) return CalendarDate{1600, 2, day_number - 30};
  // Exact inverse of the March-based count: centuries, then four-year groups, then months.
  int32_t t = day_number - 60;
  // Day 143706 leaves t = 143646, which gives century 3, then year 93 with 106 days left, m = 3
  // and day 15: 15 June 1993.
  const int32_t century = (4 * t + 3) / 146097;
  t -= century * 146097 / 4;
  const int32_t year_in_century = (4 * t + 3) / 1461;
  t -= year_in_century * 1461 / 4;
  const int32_t m = (5 * t + 2) / 153;
  const int32_t day = t - (153 * m + 2) / 5 + 1;
  int32_t year = 1600 + 100 * century + year_in_century;
  int32_t month = m + 3;
  // m values 10 and 11 are January and February, which belong to the next calendar year.
  if (month > 12) {
    month -= 12;
    year += 1;
  }
  return CalendarDate{year, month, day};
}

int32_t SecondOfDay(int hour, int minute, int second) {
  if (hour < 0 || minute < 0 || second < 0) return kNoTime;
  // 64 bits keep a large minute count from overflowing before the modulus is taken.
  const int64_t total = int64_t(hour % 24) * 3600 + int64_t(minute) * 60 + second;
  return int32_t(total % kDaysPerDay);
}

int32_t SecondOfDay(const TimeOfDay& time) { return SecondOfDay(time.hour, time.minute, time.second); }

std::optional<TimeOfDay> TimeOfSecondOfDay(int32_t second_of_day) {
  if (second_of_day < 0 || second_of_day >= kDaysPerDay) return std::nullopt;
  return TimeOfDay{second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60};
}

int Weekday(int32_t day_number) {
  if (day_number < 0) return -1;
  return int((day_number + 6) % 7);
}

}  // namespace kirva
