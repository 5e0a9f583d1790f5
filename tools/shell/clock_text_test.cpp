/*
 * Checks the clock text against a table of times and confirms that its width stays constant.
 */
#include "tools/shell/clock_text.h"

#include <gtest/gtest.h>

namespace kirva::shell {
namespace {

TEST(ClockText, TwelveHourFormRightAligned) {
  struct Case {
    int h, m, s;
    const char* text;
  };
  // Hours 0 and 12 leave remainder 0 and must show 12; hours 1 and 13 need the leading blank.
  const Case cases[] = {
      {0, 0, 0, "12:00:00 am"},  {0, 59, 59, "12:59:59 am"}, {1, 5, 9, " 1:05:09 am"},
      {11, 30, 0, "11:30:00 am"}, {12, 0, 0, "12:00:00 pm"},  {13, 1, 2, " 1:01:02 pm"},
      {23, 59, 59, "11:59:59 pm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClockText(c.h, c.m, c.s), c.text);
    EXPECT_EQ(ClockText(c.h, c.m, c.s).size(), static_cast<std::size_t>(kClockWidth));
  }
}

}  // namespace
}  // namespace kirva::shell
