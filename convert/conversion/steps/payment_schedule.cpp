#include "convert/conversion/steps/payment_schedule.h"

#include <optional>

#include "common/day_number.h"

namespace kirva::conversion {
namespace {

constexpr int kFriday = 5;
constexpr int kSaturday = 6;
constexpr int kSunday = 0;

bool IsDayNumber(std::int64_t date) { return date >= 0 && date <= kLastDayNumber; }

std::int32_t KeepOrMove(std::int32_t date, std::int64_t moved) {
  return IsDayNumber(moved) ? static_cast<std::int32_t>(moved) : date;
}

// The date `months` months after `from` (day lowered to the target month's length); none when it
// is not a date of the valid range.
std::optional<std::int32_t> AddMonths(const CalendarDate& from, std::int64_t months) {
  std::int64_t index = static_cast<std::int64_t>(from.year) * 12 + (from.month - 1) + months;
  if (index < static_cast<std::int64_t>(kFirstYear) * 12 || index > static_cast<std::int64_t>(kLastYear) * 12 + 11) {
    return std::nullopt;
  }
  int year = static_cast<int>(index / 12);
  int month = static_cast<int>(index % 12) + 1;
  int day = from.day;
  if (day > DaysInMonth(year, month)) day = DaysInMonth(year, month);
  return DayNumber(year, month, day);
}

std::optional<std::int32_t> AddMonths(std::int32_t date, std::int64_t months) {
  std::optional<CalendarDate> from = DateOfDayNumber(date);
  if (!from) return std::nullopt;
  return AddMonths(*from, months);
}

std::int32_t KeepOrAddMonths(std::int32_t date, std::int64_t months) {
  return AddMonths(date, months).value_or(date);
}

// Months per step of the month codes 5..9; 0 for the others.
int MonthsPerStep(int code) {
  switch (code) {
    case kMonthly: return 1;
    case kTwoMonthly: return 2;
    case kQuarterly: return 3;
    case kHalfYearly: return 6;
    case kYearly: return 12;
    default: return 0;
  }
}

// Days per step of the day codes 1..4, as the alignment grid sees them; 0 for the others.
int DaysPerGridStep(int code) {
  switch (code) {
    case kDaily: case kBusinessDaily: return 1;
    case kWeekly: return 7;
    case kTwoWeekly: return 14;
    default: return 0;
  }
}

// The whole months from `from` to `to` (to >= from): the largest m with from + m months <= to.
std::int64_t WholeMonths(std::int32_t from, std::int32_t to) {
  std::optional<CalendarDate> a = DateOfDayNumber(from);
  std::optional<CalendarDate> b = DateOfDayNumber(to);
  if (!a || !b) return 0;
  std::int64_t months = (static_cast<std::int64_t>(b->year) - a->year) * 12 + (b->month - a->month);
  std::optional<std::int32_t> reached = AddMonths(*a, months);
  if (months > 0 && (!reached || *reached > to)) --months;
  return months < 0 ? 0 : months;
}

// The months of the period grid from `grid_start` to `date` (date > grid_start): the difference
// in years, months and days, a day shortfall borrowing the length of the month before the date's
// month, and days left that fill the date's month counting as one more month. Near the end of a
// month that difference can count a month that has not been reached yet (15 January to 14 April
// gives 3, and 15 April is after the date); such a month is not counted, so that the period
// start is never after the date.
std::int64_t GridMonths(std::int32_t grid_start, std::int32_t date) {
  std::optional<CalendarDate> from = DateOfDayNumber(grid_start);
  std::optional<CalendarDate> to = DateOfDayNumber(date);
  if (!from || !to) return 0;
  std::int64_t years = to->year - from->year;
  std::int64_t months = to->month - from->month;
  std::int64_t days = to->day - from->day;
  if (days < 0) {
    int before_year = to->month == 1 ? to->year - 1 : to->year;
    int before_month = to->month == 1 ? 12 : to->month - 1;
    days += DaysInMonth(before_year, before_month);
    --months;
  }
  if (months < 0) {
    months += 12;
    --years;
  }
  if (days == DaysInMonth(to->year, to->month)) ++months;
  std::int64_t total = years * 12 + months;
  std::optional<std::int32_t> reached = AddMonths(*from, total);
  if (total > 0 && (!reached || *reached > date)) --total;
  return total < 0 ? 0 : total;
}

std::int64_t CeilDiv(std::int64_t value, std::int64_t by) { return (value + by - 1) / by; }

}  // namespace

std::int32_t StepForward(std::int32_t date, int code) {
  if (MonthsPerStep(code) != 0) return KeepOrAddMonths(date, MonthsPerStep(code));
  switch (code) {
    case kDaily: return KeepOrMove(date, static_cast<std::int64_t>(date) + 1);
    case kBusinessDaily: return KeepOrMove(date, static_cast<std::int64_t>(date) + (Weekday(date) == kFriday ? 3 : 1));
    case kWeekly: return KeepOrMove(date, static_cast<std::int64_t>(date) + 7);
    case kTwoWeekly: return KeepOrMove(date, static_cast<std::int64_t>(date) + 14);
    default: return date;
  }
}

std::int32_t Advance(std::int32_t date, int code, std::int32_t steps) {
  // No step leaves every date as it is, except a business day's weekend (its Friday).
  if (steps == 0 && code != kBusinessDaily) return date;
  if (MonthsPerStep(code) != 0) return KeepOrAddMonths(date, static_cast<std::int64_t>(MonthsPerStep(code)) * steps);
  switch (code) {
    case kDaily: return KeepOrMove(date, static_cast<std::int64_t>(date) + steps);
    case kWeekly: return KeepOrMove(date, static_cast<std::int64_t>(date) + 7LL * steps);
    case kTwoWeekly: return KeepOrMove(date, static_cast<std::int64_t>(date) + 14LL * steps);
    case kBusinessDaily: {
      if (!IsDayNumber(date)) return date;
      std::int64_t moved = date;
      if (Weekday(date) == kSaturday) moved -= 1;
      if (Weekday(date) == kSunday) moved -= 2;
      moved += 7LL * (steps / 5);
      if (!IsDayNumber(moved)) return date;
      std::int32_t day = static_cast<std::int32_t>(moved);
      for (std::int32_t i = 0; i < steps % 5; ++i) {
        std::int32_t next = StepForward(day, kBusinessDaily);
        if (next == day) return date;
        day = next;
      }
      return day;
    }
    default: return date;
  }
}

AdvanceGrid::AdvanceGrid(std::int32_t date, int code)
    : date_(date),
      code_(code),
      days_per_step_(code == kBusinessDaily ? 0 : DaysPerGridStep(code)),
      months_per_step_(MonthsPerStep(code)) {
  if (months_per_step_ != 0) from_ = DateOfDayNumber(date);
}

std::int32_t AdvanceGrid::AtOtherCode(std::int32_t steps) const {
  if (months_per_step_ == 0) return Advance(date_, code_, steps);
  if (!from_) return date_;
  return AddMonths(*from_, static_cast<std::int64_t>(months_per_step_) * steps).value_or(date_);
}

std::int32_t AlignToPeriod(std::int32_t grid_start, std::int32_t date, int code) {
  if (date <= grid_start) return grid_start;
  if (int days = DaysPerGridStep(code); days != 0) {
    return static_cast<std::int32_t>(date - (static_cast<std::int64_t>(date) - grid_start) % days);
  }
  if (int months = MonthsPerStep(code); months != 0) {
    std::int64_t whole = GridMonths(grid_start, date);
    return KeepOrAddMonths(grid_start, whole - whole % months);
  }
  return 0;
}

std::int32_t FirstCountedPayment(std::int32_t start, int code, std::int32_t posting_year_start) {
  if (start < posting_year_start) start = AlignToPeriod(start, posting_year_start, code);
  if (code == kBusinessDaily) {
    if (Weekday(start) == kSunday) start += 1;
    if (Weekday(start) == kSaturday) start += 2;
  }
  return start;
}

std::int32_t CountPayments(std::int32_t start, std::int32_t end, int code, std::int32_t posting_year_start) {
  if (end < start || code == 0 || code == kNoFrequency) return 0;
  start = FirstCountedPayment(start, code, posting_year_start);
  if (code == kBusinessDaily) {
    if (Weekday(end) == kSunday) end -= 2;
    if (Weekday(end) == kSaturday) end -= 1;
  }
  // A start moved to the posting year can lie after the end: no payment is left (only a single
  // payment is counted whatever its dates).
  if (end < start) return code == kOnce ? 1 : 0;
  std::int64_t days = static_cast<std::int64_t>(end) - start + 1;
  std::int64_t weeks = days / 7;
  std::int64_t count = 0;
  switch (code) {
    case kDaily: count = days; break;
    case kBusinessDaily:
      count = days % 7 + 5 * weeks;
      if (Weekday(start) > Weekday(end) && days % 7 != 0) count -= 2;
      break;
    case kWeekly: count = CeilDiv(days, 7); break;
    case kTwoWeekly: count = weeks / 2 + weeks % 2; break;  // by whole weeks, rounded up to pairs
    case kOnce: count = 1; break;
    default:
      if (int months = MonthsPerStep(code); months != 0) {
        // Payments fall on start + i months for as long as they are not after the end.
        std::int64_t payments = WholeMonths(start, end) + 1;
        count = CeilDiv(payments, months);
      }
      break;
  }
  return static_cast<std::int32_t>(count);
}

}  // namespace kirva::conversion
