#include "convert/conversion/steps/money_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kirva::conversion {
namespace {

struct RoundCase {
  double amount;
  double rounded;
  bool overflow;
};

TEST(MoneyRoundingTest, RoundsThroughTheFourDecimalText) {
  const RoundCase cases[] = {
      {2.005, 2.01, false},    // held as 2.00499...; its four-decimal text is 2.0050
      {-2.005, -2.01, false},
      {2.0049, 2.00, false},
      {-2.0049, -2.00, false},
      {0.005, 0.01, false},    // the cut value is 0: the cent takes the amount's sign
      {-0.005, -0.01, false},
      {-0.004, 0.0, false},
      {1.10, 1.10, false},
      {0.1 + 0.2, 0.30, false},
      {123456.785, 123456.79, false},
      {999999999.99, 999999999.99, false},
      {999999999.995, 999999999.99, true},
      {-1e12, -999999999.99, true},
      {std::numeric_limits<double>::infinity(), 999999999.99, true},
      {std::numeric_limits<double>::quiet_NaN(), 0.0, true},
  };
  for (const RoundCase& c : cases) {
    RoundedAmount got = RoundAmount(c.amount);
    EXPECT_EQ(got.amount, c.rounded) << c.amount;
    EXPECT_EQ(got.overflow, c.overflow) << c.amount;
    EXPECT_FALSE(std::signbit(got.amount) && got.amount == 0) << "negative zero for " << c.amount;
  }
}

TEST(MoneyRoundingTest, AddRoundsTheSumAndReportsOverflow) {
  double sum = 0.1;
  EXPECT_TRUE(AddMoney(sum, 0.2));
  EXPECT_EQ(sum, 0.30);
  EXPECT_TRUE(AddMoney(sum, 1.005, true));
  EXPECT_EQ(sum, -0.71);  // -0.705 rounds away from zero
  sum = 999999999.0;
  EXPECT_FALSE(AddMoney(sum, 5.0));
  EXPECT_EQ(sum, 999999999.99);
}

TEST(MoneyRoundingTest, MoneyTextIsADollarAndFifteenRightAlignedCharacters) {
  EXPECT_EQ(MoneyText(120), "$         120.00");
  EXPECT_EQ(MoneyText(-2.005), "$          -2.01");
  EXPECT_EQ(MoneyText(-0.001), "$           0.00");
  EXPECT_EQ(MoneyText(999999999.99), "$   999999999.99");
  EXPECT_EQ(MoneyText(-5e12), "$  -999999999.99");
}

}  // namespace
}  // namespace kirva::conversion
