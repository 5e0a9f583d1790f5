#include "tools/accessories/calendar_month.h"

#include <gtest/gtest.h>

namespace accessories {
namespace {

TEST(Calendar, DayOfWeekAndMonthLengths) {
  struct Case { int year, month, day, weekday; };
  const Case cases[] = {
      {2026, 12, 22, 2},  // a Tuesday
      {2023, 1, 1, 0},    // Sunday
      {2000, 1, 1, 6},    // Saturday
      {1993, 6, 15, 2},
      {2024, 2, 29, 4},
      {1900, 3, 1, 4},
      {2000, 3, 1, 3},    // the sum before "mod 7" is negative (-32)
      {1, 1, 1, 1},       // January counts as month 11 of year 0
      {99, 12, 31, 4},
      {0, 1, 1, 0},       // year -1 in the formula: truncating div and mod, as written
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayOfWeek(c.year, c.month, c.day), c.weekday) << c.year << "-" << c.month << "-" << c.day;
  }
  EXPECT_EQ(ShownDaysInMonth(2024, 2), 29);
  EXPECT_EQ(ShownDaysInMonth(1900, 2), 29);  // every year divisible by 4
  EXPECT_EQ(ShownDaysInMonth(2023, 2), 28);
  EXPECT_EQ(ShownDaysInMonth(2023, 4), 30);
}

TEST(Calendar, PageLayout) {
  // January 2023 starts on a Sunday: day 1 in the first cell of row 2.
  CalendarMonth january({2023, 1, 10});
  EXPECT_EQ(january.Row(0), std::string("January   2023 \x1E  \x1F "));
  EXPECT_EQ(january.Row(1), "Su Mo Tu We Th Fr Sa");
  EXPECT_EQ(january.Row(2), " 1  2  3  4  5  6  7");
  EXPECT_EQ(january.Row(6), "29 30 31            ");
  EXPECT_EQ(january.Row(7), std::string(20, ' '));
  EXPECT_EQ(january.Row(0)[CalendarMonth::kNextColumn], '\x1E');
  EXPECT_EQ(january.Row(0)[CalendarMonth::kPreviousColumn], '\x1F');

  // July 2023: 31 days starting on a Saturday reach row 7.
  CalendarMonth july({2023, 7, 1});
  EXPECT_EQ(july.Row(2), "                   1");
  EXPECT_EQ(july.Row(7), "30 31               ");

  CalendarMonth february({1900, 2, 1});
  EXPECT_NE(february.Row(6).find("29"), std::string::npos);
}

TEST(Calendar, PagingAndTodayHighlight) {
  CalendarMonth page({2026, 1, 22});
  EXPECT_EQ(page.TodayColumn(5), 12);  // Thursday of the fourth week
  EXPECT_EQ(page.TodayColumn(4), -1);
  page.PreviousMonth();
  EXPECT_EQ(page.year(), 2025);
  EXPECT_EQ(page.month(), 12);
  for (int row = 0; row < CalendarMonth::kHeight; ++row) EXPECT_EQ(page.TodayColumn(row), -1);
  page.NextMonth();
  EXPECT_EQ(page.TodayColumn(5), 12);
  CalendarMonth december({2026, 12, 31});
  december.NextMonth();
  EXPECT_EQ(december.year(), 2027);
  EXPECT_EQ(december.month(), 1);
}

}  // namespace
}  // namespace accessories
