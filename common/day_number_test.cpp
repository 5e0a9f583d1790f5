/*
 * Tests the calendar with known dates, the leap rule, refused input and a walk through the whole
 * valid range. The walk steps its own date forward with DaysInMonth, so the leap rule and month
 * lengths need their separate tests. Times and weekdays follow with fixed values.
 */
#include "common/day_number.h"

#include <gtest/gtest.h>

namespace kirva {
namespace {

TEST(DayNumber, KnownDates) {
  struct Case {
    int year, month, day;
    int32_t number;
  };
  // The rows surround the places where the count changes: the end of January and February 1600, 1
  // March 1600, and 1 March 1700 after a February without a leap day.
  const Case cases[] = {
      {1600, 1, 1, 0},        {1600, 1, 31, 30},      {1600, 2, 1, 31},     {1600, 2, 29, 59},
      {1600, 3, 1, 60},       {1601, 1, 1, 366},      {1993, 6, 15, 143706}, {1700, 3, 1, 36584},
      {3999, 12, 31, 876581}, {2000, 1, 1, 146097}, {2000, 2, 29, 146156},  {1980, 1, 1, 138792},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.number);
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(DateOfDayNumber(c.number), (CalendarDate{c.year, c.month, c.day}));
  }
}

TEST(DayNumber, LeapRule) {
  struct Case {
    int year;
    bool leap;
  };
  // 4000 and 8000 are divisible by 400 and would be leap years without the 4000-year exception;
  // 3996 and 4004 show that their neighbours are unaffected.
  const Case cases[] = {{1600, true}, {1700, false}, {1900, false}, {1996, true}, {2000, true},
                        {2001, false}, {2100, false}, {2400, true}, {4000, false}, {8000, false},
                        {4004, true}, {3996, true}};
  for (const Case& c : cases) EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2000, 13), 0);
}

TEST(DayNumber, InvalidDatesAreNoDate) {
  const CalendarDate bad[] = {{1599, 12, 31}, {4000, 1, 1}, {1900, 2, 29}, {1993, 0, 1},
                              {1993, 13, 1},  {1993, 4, 31}, {1993, 6, 0}, {0, 0, 0}};
  for (const CalendarDate& d : bad) EXPECT_EQ(DayNumber(d), kNoDate) << d.year << "-" << d.month << "-" << d.day;
  // These two numbers lie just outside either end of the range.
  EXPECT_FALSE(DateOfDayNumber(-1));
  EXPECT_FALSE(DateOfDayNumber(kLastDayNumber + 1));
}

// Every valid day maps back to itself and the days are consecutive.
TEST(DayNumber, RoundTripOverTheWholeRange) {
  CalendarDate expected{1600, 1, 1};
  for (int32_t n = 0; n <= kLastDayNumber; ++n) {
    const auto date = DateOfDayNumber(n);
    // ASSERT stops at the first bad day, which protects the dereference below and avoids a flood
    // of failures from a single shift.
    ASSERT_TRUE(date) << n;
    ASSERT_EQ(*date, expected) << n;
    ASSERT_EQ(DayNumber(*date), n);
    // The expected date moves on by plain carrying, independent of the formulas being tested.
    if (++expected.day > DaysInMonth(expected.year, expected.month)) {
      expected.day = 1;
      if (++expected.month > 12) {
        expected.month = 1;
        ++expected.year;
      }
    }
  }
}

TEST(SecondOfDay, BothDirections) {
  EXPECT_EQ(SecondOfDay(0, 0, 0), 0);
  EXPECT_EQ(SecondOfDay(23, 59, 59), 86399);
  EXPECT_EQ(SecondOfDay(24, 0, 5), 5);      // hour taken mod 24
  EXPECT_EQ(SecondOfDay(23, 59, 60), 0);    // total taken mod 86400
  // 13 * 3600 + 5 * 60 + 7 = 47107.
  EXPECT_EQ(SecondOfDay(13, 5, 7), 47107);
  EXPECT_EQ(SecondOfDay(-1, 0, 0), kNoTime);
  EXPECT_EQ(TimeOfSecondOfDay(47107), (TimeOfDay{13, 5, 7}));
  EXPECT_EQ(TimeOfSecondOfDay(86399), (TimeOfDay{23, 59, 59}));
  EXPECT_FALSE(TimeOfSecondOfDay(-1));
  EXPECT_FALSE(TimeOfSecondOfDay(86400));
}

TEST(DayNumber, Weekday) {
  EXPECT_EQ(Weekday(0), 6);                       // 1 January 1600, Saturday
  EXPECT_EQ(Weekday(DayNumber(1993, 6, 15)), 2);  // a Tuesday
  EXPECT_EQ(Weekday(DayNumber(2026, 12, 25)), 5);  // a Friday
  // Without its own check, -1 would give (-1 + 6) % 7 = 5 and pass for a Friday.
  EXPECT_EQ(Weekday(kNoDate), -1);
}

}  // namespace
}  // namespace kirva
