#include "convert/conversion/steps/payment_schedule.h"

#include <gtest/gtest.h>

#include "common/day_number.h"

namespace kirva::conversion {
namespace {

// Consecutive days have consecutive numbers, so D(1993, 3, 4) + 357 is the date 51 weeks after 4
// March.
std::int32_t D(int year, int month, int day) { return DayNumber(year, month, day); }

// 1 March 1993 is a Monday.
TEST(PaymentScheduleTest, CalendarOfTheTests) {
  // Weekdays count from Monday as 1, so 6 is Saturday. The tables rely on this: 5 March is a
  // Friday and 7 March a Sunday.
  EXPECT_EQ(Weekday(D(1993, 3, 1)), 1);
  EXPECT_EQ(Weekday(D(1993, 3, 6)), 6);
}

// Shared by the StepForward and Advance tables. StepForward takes no step count, so its rows carry
// 1 and its loop leaves the field unread.
struct StepCase {
  std::int32_t from;
  int code;
  std::int32_t steps;
  std::int32_t expected;
};

// Month steps that land on a missing day are lowered: 30 November 1993 plus three months would be
// 30 February 1994 and becomes the 28th. One year from 1 June 3999 would be in the year 4000, so
// that date stays as it was.
TEST(PaymentScheduleTest, StepForward) {
  const StepCase cases[] = {
      {D(1993, 3, 4), kDaily, 1, D(1993, 3, 5)},
      {D(1993, 3, 4), kBusinessDaily, 1, D(1993, 3, 5)},
      {D(1993, 3, 5), kBusinessDaily, 1, D(1993, 3, 8)},  // Friday to Monday
      {D(1993, 3, 4), kWeekly, 1, D(1993, 3, 11)},
      {D(1993, 3, 4), kTwoWeekly, 1, D(1993, 3, 18)},
      {D(1993, 1, 31), kMonthly, 1, D(1993, 2, 28)},      // the last day of February
      {D(1992, 1, 31), kMonthly, 1, D(1992, 2, 29)},
      {D(1993, 12, 31), kTwoMonthly, 1, D(1994, 2, 28)},
      {D(1993, 11, 30), kQuarterly, 1, D(1994, 2, 28)},
      {D(1993, 8, 31), kHalfYearly, 1, D(1994, 2, 28)},
      {D(1992, 2, 29), kYearly, 1, D(1993, 2, 28)},
      {D(1993, 3, 4), kOnce, 1, D(1993, 3, 4)},
      {D(1993, 3, 4), kNoFrequency, 1, D(1993, 3, 4)},
      {D(3999, 12, 31), kDaily, 1, D(3999, 12, 31)},      // past the calendar: unchanged
      {D(3999, 6, 1), kYearly, 1, D(3999, 6, 1)},
  };
  // The rows have no names, so a failure prints the day number and the code. EXPECT lets the
  // remaining rows run after a mismatch.
  for (const StepCase& c : cases) EXPECT_EQ(StepForward(c.from, c.code), c.expected) << c.from << " code " << c.code;
}

TEST(PaymentScheduleTest, Advance) {
  const StepCase cases[] = {
      {D(1993, 3, 4), kDaily, 10, D(1993, 3, 14)},
      {D(1993, 3, 1), kBusinessDaily, 5, D(1993, 3, 8)},
      {D(1993, 3, 1), kBusinessDaily, 7, D(1993, 3, 10)},
      {D(1993, 3, 4), kBusinessDaily, 3, D(1993, 3, 9)},   // Thursday: Friday, Monday, Tuesday
      {D(1993, 3, 6), kBusinessDaily, 1, D(1993, 3, 8)},   // Saturday counts from the Friday
      {D(1993, 3, 7), kBusinessDaily, 0, D(1993, 3, 5)},
      {D(1993, 3, 7), kWeekly, 0, D(1993, 3, 7)},
      {D(1993, 1, 31), kMonthly, 0, D(1993, 1, 31)},
      {kNoDate, kYearly, 0, kNoDate},
      {D(1993, 3, 4), kWeekly, 51, D(1993, 3, 4) + 357},
      {D(1993, 3, 4), kTwoWeekly, 3, D(1993, 3, 4) + 42},
      {D(1993, 1, 31), kMonthly, 2, D(1993, 3, 31)},       // each month from the start date
      {D(1993, 1, 31), kQuarterly, 1, D(1993, 4, 30)},
      {D(1993, 1, 31), kHalfYearly, 2, D(1994, 1, 31)},
      {D(1992, 2, 29), kYearly, 4, D(1996, 2, 29)},
      {D(1993, 3, 4), kOnce, 3, D(1993, 3, 4)},
      {D(3999, 12, 1), kWeekly, 10, D(3999, 12, 1)},
      {D(3999, 1, 1), kMonthly, 12, D(3999, 1, 1)},
  };
  for (const StepCase& c : cases) {
    EXPECT_EQ(Advance(c.from, c.code, c.steps), c.expected) << c.from << " code " << c.code << " x" << c.steps;
  }
}

// The grid of one date gives what Advance gives, also where the months end shorter, at the end
// of the calendar and for dates outside it.
TEST(PaymentScheduleTest, AdvanceGridIsAdvance) {
  const std::int32_t dates[] = {D(1993, 1, 31), D(1992, 2, 29), D(1993, 3, 6), D(1993, 3, 7), D(1600, 1, 1),
                                D(3998, 8, 31), D(3999, 12, 31), -1, kLastDayNumber + 1};
  for (std::int32_t date : dates) {
    for (int code = 0; code <= 12; ++code) {
      AdvanceGrid grid(date, code);
      for (std::int32_t steps : {0, 1, 2, 3, 5, 11, 12, 13, 25, 400, 30000}) {
        EXPECT_EQ(grid.At(steps), Advance(date, code, steps)) << date << " code " << code << " x" << steps;
      }
      if (code != kDaily && code != kWeekly && code != kTwoWeekly) {
        EXPECT_EQ(grid.StepsNotAfter(D(3000, 1, 1)), 0) << date << " code " << code;
        continue;
      }
      if (date < 0 || date > kLastDayNumber) continue;
      // On a grid of whole days: the last point not after a later date, and the next one after it
      // (or none, past the calendar).
      for (std::int32_t later : {date, date + 1, date + 13, date + 400, kLastDayNumber}) {
        std::int32_t steps = grid.StepsNotAfter(later);
        EXPECT_LE(grid.At(steps), later) << date << " code " << code << " to " << later;
        EXPECT_TRUE(grid.At(steps + 1) > later || grid.At(steps + 1) == date) << date << " code " << code << " to " << later;
      }
    }
  }
}

// The first three fields stand in the order of AlignToPeriod's arguments.
struct AlignCase {
  std::int32_t grid_start;
  std::int32_t date;
  int code;
  std::int32_t expected;
};

// Only whole periods count. From 1 January to 15 March two months have passed: one two-month
// period, so 1 March, but no full quarter, so 1 January. Weekly from 1 March to 17 March is 16
// days, or two whole weeks, giving 15 March.
TEST(PaymentScheduleTest, AlignFindsThePeriodThatHoldsTheDate) {
  const std::int32_t jan1 = D(1993, 1, 1);
  const AlignCase cases[] = {
      {jan1, D(1993, 3, 15), kMonthly, D(1993, 3, 1)},
      {jan1, D(1993, 3, 15), kTwoMonthly, D(1993, 3, 1)},
      {jan1, D(1993, 3, 15), kQuarterly, jan1},
      {jan1, D(1993, 7, 1), kHalfYearly, D(1993, 7, 1)},
      {jan1, D(1994, 6, 30), kYearly, D(1994, 1, 1)},
      {jan1, D(1994, 7, 1), kHalfYearly, D(1994, 7, 1)},
      {D(1993, 1, 31), D(1993, 2, 28), kMonthly, D(1993, 2, 28)},  // the grid's February point
      // The difference in months, days borrowed from the month before the date's: 30 January to
      // 28 February is no whole month (29 days), although 30 January + 1 month is 28 February.
      {D(1993, 1, 30), D(1993, 2, 28), kMonthly, D(1993, 1, 30)},
      {D(1993, 1, 29), D(1993, 2, 28), kMonthly, D(1993, 1, 29)},
      {D(1993, 1, 15), D(1993, 3, 14), kMonthly, D(1993, 2, 15)},
      {D(1993, 1, 15), D(1993, 3, 15), kMonthly, D(1993, 3, 15)},
      {D(1993, 3, 31), D(1993, 4, 30), kMonthly, D(1993, 4, 30)},   // days left fill April
      // 15 January to 14 April: 2 months and 30 days, which fill April, but 15 April is after the
      // date: the period is the one of 15 March.
      {D(1993, 1, 15), D(1993, 4, 14), kMonthly, D(1993, 3, 15)},
      {D(1993, 1, 15), D(1993, 4, 14), kQuarterly, D(1993, 1, 15)},
      {D(1993, 1, 2), D(1993, 4, 1), kMonthly, D(1993, 3, 2)},
      {D(1993, 1, 31), D(1993, 4, 29), kMonthly, D(1993, 3, 31)},
      {D(1993, 3, 1), D(1993, 3, 17), kWeekly, D(1993, 3, 15)},
      {D(1993, 3, 1), D(1993, 3, 14), kTwoWeekly, D(1993, 3, 1)},
      {D(1993, 3, 1), D(1993, 3, 15), kTwoWeekly, D(1993, 3, 15)},
      {D(1993, 3, 1), D(1993, 3, 17), kBusinessDaily, D(1993, 3, 17)},
      {jan1, D(1992, 6, 1), kMonthly, jan1},  // not after the grid start
      {jan1, D(1993, 6, 1), kOnce, 0},
      {jan1, D(1993, 6, 1), kNoFrequency, 0},
  };
  for (const AlignCase& c : cases) {
    EXPECT_EQ(AlignToPeriod(c.grid_start, c.date, c.code), c.expected) << c.date << " code " << c.code;
  }
}

// Each row has a name, printed on failure, since dates given as offsets say little by themselves.
struct CountCase {
  const char* what;
  std::int32_t start;
  // The end day itself counts, so monday + 27 closes a span of 28 days.
  std::int32_t end;
  int code;
  // With 0 no start in the table is moved, and the count runs from `start` itself.
  std::int32_t posting_year_start;
  std::int32_t expected;
};

// One day holds a weekly payment but no two-weekly one, because the latter needs a whole week: 21
// days are three weeks and give 2 payments, 29 days are four whole weeks and also give 2. In the
// posting-year rows, 7 December 1992 moves by three weeks to 28 December, and the payments of 28
// December and 4, 11, 18 and 25 January make 5.
TEST(PaymentScheduleTest, CountPayments) {
  const std::int32_t monday = D(1993, 3, 1);
  const CountCase cases[] = {
      {"weekly over 28 days, Monday to Sunday", monday, monday + 27, kWeekly, 0, 4},
      {"weekly over 364 days", monday, monday + 363, kWeekly, 0, 52},
      {"weekly, one day", monday, monday, kWeekly, 0, 1},
      {"daily", monday, monday + 9, kDaily, 0, 10},
      {"business days from a Saturday", D(1993, 3, 6), D(1993, 3, 12), kBusinessDaily, 0, 5},
      {"business days, Friday to Monday", D(1993, 3, 5), D(1993, 3, 8), kBusinessDaily, 0, 2},
      {"business days, a weekend only", D(1993, 3, 6), D(1993, 3, 7), kBusinessDaily, 0, 0},
      {"business days, Wednesday to Tuesday", D(1993, 3, 3), D(1993, 3, 9), kBusinessDaily, 0, 5},
      {"business days, four weeks", monday, monday + 27, kBusinessDaily, 0, 20},
      {"two-weekly, 14 days", monday, monday + 13, kTwoWeekly, 0, 1},
      // Two-weekly payments are counted by whole weeks, rounded up to pairs.
      {"two-weekly, 15 days", monday, monday + 14, kTwoWeekly, 0, 1},
      {"two-weekly, one day", monday, monday, kTwoWeekly, 0, 0},
      {"two-weekly, 7 days", monday, monday + 6, kTwoWeekly, 0, 1},
      {"two-weekly, 21 days", monday, monday + 20, kTwoWeekly, 0, 2},
      {"two-weekly, 29 days", monday, monday + 28, kTwoWeekly, 0, 2},
      {"two-weekly, 35 days", monday, monday + 34, kTwoWeekly, 0, 3},
      {"monthly over a year", D(1993, 1, 1), D(1993, 12, 31), kMonthly, 0, 12},
      {"monthly, a year and a day", D(1993, 1, 1), D(1994, 1, 1), kMonthly, 0, 13},
      {"monthly from 31 January through 28 February", D(1993, 1, 31), D(1993, 2, 28), kMonthly, 0, 2},
      {"monthly from 31 January through 27 February", D(1993, 1, 31), D(1993, 2, 27), kMonthly, 0, 1},
      {"two-monthly over a year", D(1993, 1, 1), D(1993, 12, 31), kTwoMonthly, 0, 6},
      {"quarterly over a year", D(1993, 1, 1), D(1993, 12, 31), kQuarterly, 0, 4},
      {"quarterly, ten months", D(1993, 1, 1), D(1993, 10, 1), kQuarterly, 0, 4},
      {"half-yearly over a year", D(1993, 1, 1), D(1993, 12, 31), kHalfYearly, 0, 2},
      {"yearly over a year", D(1993, 1, 1), D(1993, 12, 31), kYearly, 0, 1},
      {"yearly, a year and a day", D(1993, 1, 1), D(1994, 1, 1), kYearly, 0, 2},
      {"once", monday, monday + 400, kOnce, 0, 1},
      {"none", monday, monday + 400, kNoFrequency, 0, 0},
      {"no frequency code", monday, monday + 400, 0, 0, 0},
      {"end before start", monday, monday - 1, kDaily, 0, 0},
      // Payments before the posting year count only from the grid point that holds its start.
      {"weekly from before the posting year", D(1992, 12, 7), D(1993, 1, 31), kWeekly, D(1993, 1, 1), 5},
      {"monthly from before the posting year", D(1992, 10, 15), D(1993, 3, 31), kMonthly, D(1993, 1, 1), 4},  // 15 December on
      // An entry that ends before the posting year has no payment left in it, not a negative
      // number of them; a single payment stays one.
      {"daily, all before the posting year", D(1992, 3, 1), D(1992, 5, 31), kDaily, D(1993, 1, 1), 0},
      {"weekly, all before the posting year", D(1992, 3, 1), D(1992, 5, 31), kWeekly, D(1993, 1, 1), 0},
      {"monthly, all before the posting year", D(1992, 3, 1), D(1992, 5, 31), kMonthly, D(1993, 1, 1), 0},
      {"yearly, all before the posting year", D(1990, 3, 1), D(1992, 2, 28), kYearly, D(1993, 1, 1), 0},  // from 1 March 1992
      {"once, before the posting year", D(1992, 3, 1), D(1992, 5, 31), kOnce, D(1993, 1, 1), 1},
  };
  for (const CountCase& c : cases) {
    EXPECT_EQ(CountPayments(c.start, c.end, c.code, c.posting_year_start), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace kirva::conversion
