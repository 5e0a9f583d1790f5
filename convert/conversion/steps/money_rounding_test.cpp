#include "convert/conversion/steps/money_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <random>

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

// The rule as it reads: the four-decimal text, cut after the second decimal, a cent more when the
// third is 5 or more.
double RoundedByText(double amount) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", std::fabs(amount));
  char* point = nullptr;
  long long cents = std::strtoll(text, &point, 10) * 100 + (point[1] - '0') * 10 + (point[2] - '0');
  if (point[3] >= '5') ++cents;
  return cents == 0 ? 0.0 : static_cast<double>(amount < 0 ? -cents : cents) / 100.0;
}

TEST(MoneyRoundingTest, AgreesWithTheTextRuleNearEveryKindOfBoundary) {
  std::mt19937_64 random(11);
  std::vector<double> amounts;
  // Amounts near the half of a ten-thousandth and of a cent, a few units of the last place
  // either way, across the magnitudes amounts have; binary ties such as 1/32; sums of cents.
  for (double scale : {1e-4, 1e-2, 1.0, 1e2, 1e4, 1e6, 1e8}) {
    for (int i = 0; i < 4000; ++i) {
      double base = std::floor(std::uniform_real_distribution<double>(0, 10)(random) * scale * 1e4) / 1e4;
      for (double offset : {0.00005, 0.0005, 0.005, 0.0}) {
        double near = base + offset;
        for (int step = 0; step < 3; ++step) {
          amounts.push_back(near);
          amounts.push_back(-near);
          near = std::nextafter(near, 1e300);
        }
        amounts.push_back(std::nextafter(base + offset, -1e300));
      }
    }
  }
  // Whole cents a little off either way, as sums of cents leave them.
  for (double scale : {1e-2, 1.0, 1e2, 1e4, 1e6, 1e8}) {
    for (int i = 0; i < 2000; ++i) {
      double cents = std::floor(std::uniform_real_distribution<double>(0, 10)(random) * scale * 100) / 100;
      for (double off : {0.0, 1e-12, 1e-9, 1e-7, 9.9e-6, 1.01e-5}) {
        for (double amount : {cents + off * std::max(scale, 1.0), cents - off * std::max(scale, 1.0)}) {
          amounts.push_back(amount);
          amounts.push_back(-amount);
          amounts.push_back(std::nextafter(amount, 1e300));
          amounts.push_back(std::nextafter(amount, -1e300));
        }
      }
    }
  }
  for (int k = 0; k < 4096; ++k) amounts.push_back(k / 32.0);
  double sum = 0;
  for (int k = 0; k < 20000; ++k) amounts.push_back(sum += 0.01 * (k % 7) + 0.005);
  for (double amount : amounts) {
    if (std::fabs(amount) > kLargestAmount) continue;
    ASSERT_EQ(RoundAmount(amount).amount, RoundedByText(amount)) << std::hexfloat << amount;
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
