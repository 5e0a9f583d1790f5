// Money of the conversion: amounts are doubles in currency units, and every amount the
// conversion forms is rounded to cents by one rule, through the decimal text of the amount with
// four decimals (so 2.005, held as 2.00499..., still rounds away from zero to 2.01), and clamped
// to -999999999.99 .. 999999999.99. MoneyText is how the error log shows an amount.
#pragma once

#include <string>

namespace kirva::conversion {

inline constexpr double kLargestAmount = 999999999.99;

struct RoundedAmount {
  double amount = 0;      // a whole number of cents
  bool overflow = false;  // the amount was clamped (or was not a number, and became 0)
};

// The cents rule: clamp; otherwise the amount's decimal text with four decimals is cut after the
// second decimal, and one cent is added away from zero when the third decimal is 5 or more.
RoundedAmount RoundAmount(double amount);

// RoundAmount(amount).amount.
double RoundMoney(double amount);

// sum = RoundMoney(sum + amount), or of sum - amount when `subtract`; false when it overflowed.
bool AddMoney(double& sum, double amount, bool subtract = false);

// "$" and the rounded amount with two decimals, right-aligned in 15 characters.
std::string MoneyText(double amount);

}  // namespace kirva::conversion
