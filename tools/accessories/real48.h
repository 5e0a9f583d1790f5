// The calculator's numbers: the 6-byte reals of the original program. Values are computed in
// double and every stored value is rounded to that type's 40-bit significand (39 stored bits
// and the hidden one) and its exponent range (2^-128 up to just below 2^127), so that results
// come out as they did there. There are no denormals: a smaller magnitude becomes zero.
#pragma once

#include <optional>

namespace accessories {

// The nearest 6-byte real (ties to even), or nothing when the value overflows the type.
std::optional<double> RoundToReal48(double value);

}  // namespace accessories
