/*
 * Checks packing at the edges of the DOS range, bit patterns that hold no real date or time, and
 * the way through day numbers and back. Expected values are mostly written as shifts, so that each
 * field can be read off.
 */
#include "common/dos_date_time.h"

#include <gtest/gtest.h>

namespace kirva {
namespace {

TEST(DosDateTime, PackAndUnpack) {
  // Year offset 0, month 1 in bit 5 and day 1 give 32 + 1 = 0x21.
  EXPECT_EQ(PackDosDate({1980, 1, 1}), 0x0021);
  EXPECT_EQ(PackDosDate({1993, 6, 15}), uint16_t((13 << 9) | (6 << 5) | 15));
  EXPECT_EQ(PackDosDate({2107, 12, 31}), uint16_t((127 << 9) | (12 << 5) | 31));
  EXPECT_FALSE(PackDosDate({1979, 12, 31}));
  EXPECT_FALSE(PackDosDate({2108, 1, 1}));
  EXPECT_FALSE(PackDosDate({1993, 2, 30}));
  EXPECT_EQ(PackDosTime({13, 5, 7}), uint16_t((13 << 11) | (5 << 5) | 3));  // 7 s -> 6 s
  EXPECT_FALSE(PackDosTime({24, 0, 0}));
  EXPECT_EQ(UnpackDosDate(0x0021), (CalendarDate{1980, 1, 1}));
  EXPECT_EQ(UnpackDosTime(uint16_t((23 << 11) | (59 << 5) | 29)), (TimeOfDay{23, 59, 58}));
}

TEST(DosDateTime, BadBitPatternsGiveNoValue) {
  const uint16_t bad_dates[] = {0x0000, 0x001F /* month 0 */, 0x01A1 /* month 13 */,
                                uint16_t((1 << 9) | (2 << 5) | 29) /* 29 Feb 1981 */};
  for (uint16_t d : bad_dates) {
    EXPECT_FALSE(UnpackDosDate(d)) << d;
    EXPECT_EQ(DayNumberOfDosDate(d), kNoDate) << d;
  }
  EXPECT_FALSE(UnpackDosTime(uint16_t(24 << 11)));
  // Minute 60 fits its six bits, so only the range check can refuse it.
  EXPECT_FALSE(UnpackDosTime(uint16_t(60 << 5)));
  EXPECT_FALSE(UnpackDosTime(uint16_t(30)));  // 60 seconds
  EXPECT_EQ(SecondOfDayOfDosTime(uint16_t(24 << 11)), kNoTime);
}

TEST(DosDateTime, FromAndToDayNumbers) {
  const int32_t day = DayNumber(1993, 6, 15);
  // The second is even on purpose: 7 would come back as 6 and break the comparison below.
  const int32_t second = SecondOfDay(13, 5, 8);
  const auto stamp = DosDateTimeOf(day, second);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(DayNumberOfDosDate(stamp->date), day);
  EXPECT_EQ(SecondOfDayOfDosTime(stamp->time), second);
  EXPECT_EQ(SplitDosFileTime(DosFileTime(*stamp)), *stamp);
  // Different halves make a swap of date and time visible.
  EXPECT_EQ(DosFileTime({0x1234, 0x5678}), 0x12345678u);
  EXPECT_FALSE(DosDateTimeOf(kNoDate, 0));
  EXPECT_FALSE(DosDateTimeOf(day, kNoTime));
  // The day number is valid, but its year cannot be packed.
  EXPECT_FALSE(DosDateTimeOf(DayNumber(1979, 12, 31), 0));
}

}  // namespace
}  // namespace kirva
