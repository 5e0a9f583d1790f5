/*
 * Turns numbers into date and time text and back, steered by a pattern. Reading first learns the
 * field order from the pattern, then collects three digit groups from the text and lets DayNumber
 * judge the result. Writing splits the number into its parts and replaces runs of field letters in
 * the pattern. The two writers share ExpandPattern and differ in the small function that fills a
 * field.
 */
#include "common/date_text.h"

#include <array>
#include <cctype>

#include "common/day_number.h"

namespace kirva {

namespace {

enum class Field { kDay, kMonth, kYear };

// The order in which day, month and year appear in a pattern; false if one is missing or doubled.
bool FieldOrder(std::string_view pattern, std::array<Field, 3>& order) {
  int count = 0;
  bool seen[3] = {false, false, false};
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = char(std::tolower(static_cast<unsigned char>(pattern[i])));
    Field field;
    if (c == 'd') {
      field = Field::kDay;
    } else if (c == 'm') {
      field = Field::kMonth;
    } else if (c == 'y') {
      field = Field::kYear;
    } else {
      continue;
    }
    while (i + 1 < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + 1])) == c) ++i;
    // A repeated field such as the second dd in "dd/mm/dd" fails here, and the count test keeps
    // the write to `order` inside its three places.
    if (count == 3 || seen[int(field)]) return false;
    seen[int(field)] = true;
    order[count++] = field;
  }
  return count == 3;
}

std::string TwoDigits(int value) {
  // Only the last two digits survive: 7 gives "07" and 105 would give "05".
  return std::string{char('0' + value / 10 % 10), char('0' + value % 10)};
}

// Copies the pattern, replacing each run of a field letter through `expand`.
template <typename Expand>
std::string ExpandPattern(std::string_view pattern, Expand expand) {
  // `expand` receives the lower-case letter and the run length. An empty answer means "not a
  // field", so separators and runs of an unexpected length, such as "ddd", are copied unchanged.
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == pattern[i]) ++run;
    const std::string field = expand(char(std::tolower(static_cast<unsigned char>(pattern[i]))), run);
    if (field.empty()) {
      out.append(pattern.substr(i, run));
    } else {
      out += field;
    }
    i += run;
  }
  return out;
}

}  // namespace

// The separators of the pattern are not compared with the text; only the field order matters, so
// "06-15-1993" reads under "mm/dd/yyyy".
int32_t ReadDateText(std::string_view text, std::string_view pattern) {
  std::array<Field, 3> order{};
  if (!FieldOrder(pattern, order)) return kNoDate;
  int values[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int count = 0;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A letter where a number or a separator belongs makes the text no date ("1O/15/1993").
    if (std::isalpha(c) || c >= 128) return kNoDate;
    if (!std::isdigit(c)) {
      ++i;
      continue;
    }
    // A fourth number must stop here, before it is stored past the end of `values`.
    if (count == 3) return kNoDate;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      // The limit of four digits also keeps the value at 9999 or less, so the sum below cannot
      // overflow.
      if (++digits[count] > 4) return kNoDate;
      values[count] = values[count] * 10 + (text[i] - '0');
      ++i;
    }
    ++count;
  }
  if (count != 3) return kNoDate;
  int day = 0, month = 0, year = 0;
  for (int k = 0; k < 3; ++k) {
    switch (order[k]) {
      case Field::kDay: day = values[k]; break;
      case Field::kMonth: month = values[k]; break;
      // The number of digits decides, not the value: "05" gives 1905, while "0005" stays year 5
      // and is then refused by DayNumber.
      case Field::kYear: year = digits[k] <= 2 ? 1900 + values[k] : values[k]; break;
    }
  }
  return DayNumber(year, month, day);
}

std::string WriteDateText(int32_t day_number, std::string_view pattern) {
  const auto date = DateOfDayNumber(day_number);
  if (!date) return "";
  return ExpandPattern(pattern, [&](char c, size_t run) -> std::string {
    if (c == 'd' && run == 2) return TwoDigits(date->day);
    if (c == 'm' && run == 2) return TwoDigits(date->month);
    // DateOfDayNumber yields years 1600 to 3999, so this is four digits without padding.
    if (c == 'y' && run == 4) return std::to_string(date->year);
    if (c == 'y' && run == 2) return TwoDigits(date->year % 100);
    return "";
  });
}

std::string WriteTimeText(int32_t second_of_day, std::string_view pattern) {
  const auto time = TimeOfSecondOfDay(second_of_day);
  if (!time) return "";
  return ExpandPattern(pattern, [&](char c, size_t run) -> std::string {
    // "mm" means minutes here but months in WriteDateText; a pattern that mixes date and time
    // cannot be filled by one call.
    if (run != 2) return "";
    if (c == 'h') return TwoDigits(time->hour);
    if (c == 'm') return TwoDigits(time->minute);
    if (c == 's') return TwoDigits(time->second);
    return "";
  });
}

}  // namespace kirva
