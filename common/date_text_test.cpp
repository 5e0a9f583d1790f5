/*
 * Checks date and time texts in three steps: reading from a table, writing fixed values, and
 * reading back what was written. Expected dates come from DayNumber, so a fault there can show up
 * here too. The round trip covers day numbers where the calendar count changes its course.
 */
#include "common/date_text.h"

#include <gtest/gtest.h>

#include "common/day_number.h"

namespace kirva {
namespace {

TEST(DateText, Read) {
  struct Case {
    const char* text;
    const char* pattern;
    int32_t expected;
  };
  // Shared by several rows, so that different spellings and patterns must all lead to one day.
  const int32_t june15 = DayNumber(1993, 6, 15);
  const Case cases[] = {
      {"06/15/1993", "mm/dd/yyyy", june15},
      {"15/06/1993", "dd/mm/yyyy", june15},
      {"6/15/1993", "mm/dd/yyyy", june15},
      {"06/15/93", "mm/dd/yyyy", june15},     // two-digit year is 19yy
      {"06/15/05", "mm/dd/yyyy", DayNumber(1905, 6, 15)},
      {"06-15-1993", "mm/dd/yyyy", june15},   // any separator
      {" 06/15/1993 ", "mm/dd/yyyy", june15},
      {"01/01/1600", "mm/dd/yyyy", 0},
      {"12/31/3999", "mm/dd/yyyy", kLastDayNumber},
      {"06/15/1993", "dd/mm/yyyy", kNoDate},  // month 15
      {"02/29/1900", "mm/dd/yyyy", kNoDate},
      {"02/29/2000", "mm/dd/yyyy", DayNumber(2000, 2, 29)},
      {"12/31/1599", "mm/dd/yyyy", kNoDate},
      {"01/01/4000", "mm/dd/yyyy", kNoDate},
      {"", "mm/dd/yyyy", kNoDate},
      {"  /  /    ", "mm/dd/yyyy", kNoDate},
      {"06/15", "mm/dd/yyyy", kNoDate},
      {"06/15/1993/1", "mm/dd/yyyy", kNoDate},
      {"06/15/19930", "mm/dd/yyyy", kNoDate},
      {"ab/cd/efgh", "mm/dd/yyyy", kNoDate},
      {"1O/15/1993", "mm/dd/yyyy", kNoDate},  // letter O for a zero
      {"06/15/1993x", "mm/dd/yyyy", kNoDate},
      {"6.15.1993", "mm/dd/yyyy", june15},
      {"06/15/1993", "mm/yyyy", kNoDate},     // pattern without a day field
  };
  // The text and pattern are printed on failure because the rows have no names of their own.
  for (const Case& c : cases) EXPECT_EQ(ReadDateText(c.text, c.pattern), c.expected) << c.text << " " << c.pattern;
}

TEST(DateText, Write) {
  const int32_t day = DayNumber(2005, 3, 7);
  EXPECT_EQ(WriteDateText(day, "mm/dd/yyyy"), "03/07/2005");
  EXPECT_EQ(WriteDateText(day, "dd/mm/yyyy"), "07/03/2005");
  EXPECT_EQ(WriteDateText(day, "mm/dd/yy"), "03/07/05");
  // Day 0 is a real date and must not be mistaken for kNoDate, which is -1.
  EXPECT_EQ(WriteDateText(0, "mm/dd/yyyy"), "01/01/1600");
  EXPECT_EQ(WriteDateText(kNoDate, "mm/dd/yyyy"), "");
  EXPECT_EQ(WriteTimeText(SecondOfDay(9, 5, 3), "hh:mm:ss"), "09:05:03");
  EXPECT_EQ(WriteTimeText(kNoTime, "hh:mm:ss"), "");
}

TEST(DateText, WrittenTextsReadBack) {
  for (const char* pattern : {"mm/dd/yyyy", "dd/mm/yyyy"}) {
    // 59 and 60 are 29 February and 1 March 1600, where DayNumber switches from its special cases
    // to the general count; 146156 is 29 February 2000. The patterns use "yyyy" because "yy" would
    // lose the century.
    for (int32_t day : {0, 59, 60, 143706, 146156, kLastDayNumber}) {
      EXPECT_EQ(ReadDateText(WriteDateText(day, pattern), pattern), day) << pattern << " " << day;
    }
  }
}

}  // namespace
}  // namespace kirva
