#include "convert/conversion/steps/money_rounding.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kirva::conversion {
namespace {

struct Cents {
  std::int64_t count = 0;  // signed number of cents
  bool overflow = false;
};

// The magnitude in ten-thousandths as its four-decimal text gives it: rounded to the nearest
// (ties to even) from the exact binary value. The product with 10000 is its rounded value plus
// the exact error of that rounding, so the side of the half is found without any text.
std::int64_t TenThousandths(double magnitude) {
  double product = magnitude * 10000.0;
  double error = std::fma(magnitude, 10000.0, -product);
  double whole = std::floor(product);
  // (product - whole) and its difference to 0.5 are exact; adding the error keeps the sign.
  double beyond_half = ((product - whole) - 0.5) + error;
  std::int64_t count = static_cast<std::int64_t>(whole);
  if (beyond_half > 0 || (beyond_half == 0 && (count & 1) != 0)) ++count;
  return count;
}

// The amount as whole cents by the decimal-text rule.
Cents ToCents(double amount) {
  constexpr std::int64_t kLargestCents = 99999999999;
  if (std::isnan(amount)) return {0, true};
  if (amount > kLargestAmount) return {kLargestCents, true};
  if (amount < -kLargestAmount) return {-kLargestCents, true};
  // An amount within a thousandth of a cent of a whole cent (what sums of cents are) has that
  // cent as its four-decimal text, far from any half: no need to look closer.
  double scaled = amount * 100.0;
  double nearest = std::nearbyint(scaled);
  if (std::fabs(scaled - nearest) < 0.001) return {static_cast<std::int64_t>(nearest), false};
  std::int64_t ten_thousandths = TenThousandths(std::fabs(amount));
  std::int64_t cents = ten_thousandths / 100;
  if (ten_thousandths % 100 >= 50) ++cents;  // away from zero, also when the cut value is 0
  return {amount < 0 ? -cents : cents, false};
}

double FromCents(std::int64_t cents) { return cents == 0 ? 0.0 : static_cast<double>(cents) / 100.0; }

}  // namespace

RoundedAmount RoundAmount(double amount) {
  Cents cents = ToCents(amount);
  return {FromCents(cents.count), cents.overflow};
}

double RoundMoney(double amount) { return RoundAmount(amount).amount; }

bool AddMoney(double& sum, double amount, bool subtract) {
  RoundedAmount rounded = RoundAmount(subtract ? sum - amount : sum + amount);
  sum = rounded.amount;
  return !rounded.overflow;
}

std::string MoneyText(double amount) {
  std::int64_t cents = ToCents(amount).count;
  std::int64_t magnitude = std::llabs(cents);
  char digits[32];
  std::snprintf(digits, sizeof digits, "%s%lld.%02lld", cents < 0 ? "-" : "",
                static_cast<long long>(magnitude / 100), static_cast<long long>(magnitude % 100));
  char field[40];
  std::snprintf(field, sizeof field, "$%15s", digits);
  return field;
}

}  // namespace kirva::conversion
