// The calendar of payment frequencies and posting periods. One code names both a pledge
// entry's payment frequency and a fund's posting period: 1 daily, 2 business days (Monday to
// Friday), 3 weekly, 4 every two weeks, 5 monthly, 6 two-monthly, 7 quarterly, 8 half-yearly,
// 9 yearly, 10 once, 11 none. Dates are day numbers; a step whose result would leave
// 1 January 1600 .. 31 December 3999 leaves the date as it was. Months keep their day of the
// month, lowered to the last day of a shorter month (31 January + 1 month = 28/29 February).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "common/day_number.h"

namespace kirva::conversion {

enum Frequency : std::uint8_t {
  kDaily = 1,
  kBusinessDaily = 2,
  kWeekly = 3,
  kTwoWeekly = 4,
  kMonthly = 5,
  kTwoMonthly = 6,
  kQuarterly = 7,
  kHalfYearly = 8,
  kYearly = 9,
  kOnce = 10,
  kNoFrequency = 11,
};

// One step of the frequency (a Friday's next business day is the Monday); other codes: x.
std::int32_t StepForward(std::int32_t date, int code);

// n steps (n >= 0) of the frequency from the date, each month step counted from the date itself
// (31 January + 2 months = 31 March). A business-day advance starts from the Friday before a
// weekend day. Other codes: the date.
std::int32_t Advance(std::int32_t date, int code, std::int32_t steps);

// Advance(date, code, steps) for many step counts from one date, the date taken apart into
// year, month and day once for all of them.
class AdvanceGrid {
 public:
  AdvanceGrid(std::int32_t date, int code);
  std::int32_t At(std::int32_t steps) const {
    if (days_per_step_ == 0) return AtOtherCode(steps);
    std::int64_t moved = date_ + static_cast<std::int64_t>(days_per_step_) * steps;
    return moved >= 0 && moved <= kLastDayNumber ? static_cast<std::int32_t>(moved) : date_;
  }
  // The most steps whose point is not after `date` (not before the grid's date; a date past the
  // calendar counts as its last day) on a grid of whole days (codes 1, 3, 4); 0 on the others.
  std::int32_t StepsNotAfter(std::int32_t date) const {
    if (days_per_step_ == 0) return 0;
    return (std::min(date, kLastDayNumber) - date_) / days_per_step_;
  }

 private:
  std::int32_t AtOtherCode(std::int32_t steps) const;

  std::int32_t date_;
  int code_;
  int days_per_step_;                 // for daily, weekly and two-weekly steps
  int months_per_step_;
  std::optional<CalendarDate> from_;  // for the month codes
};

// The start of the period of the code that holds the date, on the grid of periods that begins
// at `grid_start`: grid_start itself for a date not after it; 0 for a code that has no grid
// (10, 11 and others). Business days align like days. Month periods count the months between
// the two dates by their difference in years, months and days (never to a start after the date).
std::int32_t AlignToPeriod(std::int32_t grid_start, std::int32_t date, int code);

// The number of payments of the frequency from `start` through `end`, counting only from the
// posting-year start on: a start before it moves to the last point of the payment grid from
// `start` that is not after it. Business days skip weekends; two-weekly payments are the whole
// weeks, rounded up to pairs; "once" is one payment; codes 0, 11 and unknown codes make none, and
// so does an entry that ends before its (moved) start.
std::int32_t CountPayments(std::int32_t start, std::int32_t end, int code, std::int32_t posting_year_start);

// The date of the first payment that CountPayments counts: the start, moved to the grid point
// that holds the posting-year start when it lies before it, and for business days off a weekend
// to the Monday.
std::int32_t FirstCountedPayment(std::int32_t start, int code, std::int32_t posting_year_start);

}  // namespace kirva::conversion
