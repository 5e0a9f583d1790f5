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

// The amount as whole cents by the decimal-text rule.
Cents ToCents(double amount) {
  constexpr std::int64_t kLargestCents = 99999999999;
  if (std::isnan(amount)) return {0, true};
  if (amount > kLargestAmount) return {kLargestCents, true};
  if (amount < -kLargestAmount) return {-kLargestCents, true};
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", std::fabs(amount));
  char* point = nullptr;
  std::int64_t units = std::strtoll(text, &point, 10);
  std::int64_t cents = units * 100 + (point[1] - '0') * 10 + (point[2] - '0');
  if (point[3] >= '5') ++cents;  // away from zero, also when the cut value is 0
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
