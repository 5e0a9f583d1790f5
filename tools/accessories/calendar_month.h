// The month shown by the calendar: which month it is, how it pages, and the eight text rows of
// its page (month and year with the paging triangles, the weekday names, six weeks). February
// has 29 days in every year divisible by 4, as the calendar has always shown it.
#pragma once

#include <string>

#include "common/day_number.h"

namespace accessories {

// 0 = Sunday ... 6 = Saturday.
int DayOfWeek(int year, int month, int day);
// The month's length as the calendar shows it (February: 29 days when the year divides by 4).
int ShownDaysInMonth(int year, int month);

class CalendarMonth {
 public:
  static constexpr int kWidth = 20;
  static constexpr int kHeight = 8;
  static constexpr int kNextColumn = 15;      // the up triangle on row 0
  static constexpr int kPreviousColumn = 18;  // the down triangle on row 0

  // The shown month starts as today's; today is kept as given.
  explicit CalendarMonth(kirva::CalendarDate today);

  void NextMonth();
  void PreviousMonth();

  int year() const { return year_; }
  int month() const { return month_; }

  // Row 0..7 of the page, exactly kWidth characters (code page 437).
  std::string Row(int row) const;
  // The first column of today's cell on `row` (the cell is kCellWidth columns, the last one of
  // a row cut by the page's right edge), or -1 when today is not on that row of the page.
  int TodayColumn(int row) const;
  static constexpr int kCellWidth = 3;

 private:
  int FirstCellDay() const;  // the day number the first cell of row 2 stands for

  int year_;
  int month_;
  kirva::CalendarDate today_;
};

}  // namespace accessories
