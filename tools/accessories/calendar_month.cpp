/*
 * Computes the text rows of a calendar page from the shown year and month. Nothing is cached, so
 * paging only has to change those two fields. DayOfWeek places the first of the month,
 * FirstCellDay turns that into the day number of the top left cell, and Row and TodayColumn both
 * count from there.
 */
#include "tools/accessories/calendar_month.h"

#include <array>
#include <cstdio>

namespace accessories {

namespace {
constexpr std::array<int, 12> kDaysPerMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<const char*, 12> kMonthNames = {
    "January   ", "February  ", "March     ", "April     ", "May       ", "June      ",
    "July      ", "August    ", "September ", "October   ", "November  ", "December  "};
constexpr char kUpTriangle = 30;
constexpr char kDownTriangle = 31;
constexpr int kFirstWeekRow = 2;
}  // namespace

// Counts March as month 1, so January and February become months 11 and 12 of the year before and
// a leap day falls at the end.
int DayOfWeek(int year, int month, int day) {
  if (month < 3) {
    month += 10;
    year -= 1;
  } else {
    month -= 2;
  }
  int century = year / 100;
  int rest = year % 100;
  int w = ((26 * month - 2) / 10 + day + rest + rest / 4 + century / 4 - 2 * century) % 7;
  // The remainder keeps the sum's sign: 1 March 2000 gives -32, -32 % 7 is -4, and adding 7 gives
  // 3, a Wednesday.
  if (w < 0) w += 7;
  return w;
}

int ShownDaysInMonth(int year, int month) {
  int days = kDaysPerMonth[static_cast<std::size_t>(month - 1)];
  if (month == 2 && year % 4 == 0) ++days;
  return days;
}

CalendarMonth::CalendarMonth(kirva::CalendarDate today)
    : year_(today.year), month_(today.month), today_(today) {}

void CalendarMonth::NextMonth() {
  if (++month_ > 12) {
    month_ = 1;
    ++year_;
  }
}

void CalendarMonth::PreviousMonth() {
  if (--month_ < 1) {
    month_ = 12;
    --year_;
  }
}

// Zero or negative when blanks come first: July 2023 starts on a Saturday (6), so the cells of its
// first week run from -5 to 1.
int CalendarMonth::FirstCellDay() const { return 1 - DayOfWeek(year_, month_, 1); }

std::string CalendarMonth::Row(int row) const {
  if (row == 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%4d %c  %c", kMonthNames[static_cast<std::size_t>(month_ - 1)],
                  year_, kUpTriangle, kDownTriangle);
    std::string line = text;
    line.resize(kWidth, ' ');
    return line;
  }
  if (row == 1) return "Su Mo Tu We Th Fr Sa";
  std::string line(kWidth, ' ');
  if (row < kFirstWeekRow || row >= kHeight) return line;
  int days = ShownDaysInMonth(year_, month_);
  int day = FirstCellDay() + (row - kFirstWeekRow) * 7;
  for (int cell = 0; cell < 7; ++cell, ++day) {
    if (day < 1 || day > days) continue;
    std::string text = std::to_string(day);
    if (text.size() < 2) text.insert(0, 1, ' ');
    line.replace(static_cast<std::size_t>(cell * kCellWidth), 2, text);
  }
  return line;
}

int CalendarMonth::TodayColumn(int row) const {
  if (year_ != today_.year || month_ != today_.month || row < kFirstWeekRow) return -1;
  int index = today_.day - FirstCellDay();
  // For 22 December 2026 the first cell is -1 and index is 23: 23 / 7 = 3 means row 5, 23 % 7 = 2
  // means column 6.
  if (index / 7 != row - kFirstWeekRow) return -1;
  return (index % 7) * kCellWidth;
}

}  // namespace accessories
