// The text of the title-line clock: 11 columns, "hh:mm:ss am" with the hour in 12-hour form
// right-aligned in two places (hours 0 and 12 show as 12).
#pragma once

#include <string>

namespace kirva::shell {

inline constexpr int kClockWidth = 11;

std::string ClockText(int hour, int minute, int second);

}  // namespace kirva::shell
