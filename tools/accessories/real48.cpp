#include "tools/accessories/real48.h"

#include <cmath>

namespace accessories {

namespace {
constexpr int kSignificandBits = 40;
// Exponent byte 1..255 with bias 129: the smallest magnitude is 2^-128 and the largest
// just below 2^127 (frexp form: mantissa in [0.5, 1), exponent -127..127).
constexpr int kMinFrexpExponent = -127;
constexpr int kMaxFrexpExponent = 127;
}  // namespace

std::optional<double> RoundToReal48(double value) {
  if (std::isnan(value) || std::isinf(value)) return std::nullopt;
  if (value == 0.0) return 0.0;
  int exponent = 0;
  double mantissa = std::frexp(value, &exponent);  // |mantissa| in [0.5, 1)
  double scaled = std::nearbyint(std::ldexp(mantissa, kSignificandBits));
  double rounded = std::ldexp(scaled, exponent - kSignificandBits);
  std::frexp(rounded, &exponent);  // rounding may carry into the next binade
  if (exponent > kMaxFrexpExponent) return std::nullopt;
  if (exponent < kMinFrexpExponent) return 0.0;
  return rounded;
}

}  // namespace accessories
