/*
 * Turns a 24-hour time into fixed-width 12-hour text: 13, 1, 2 gives " 1:01:02 pm".
 */
#include "tools/shell/clock_text.h"

#include <cstdio>

namespace kirva::shell {

std::string ClockText(int hour, int minute, int second) {
  const int twelve = hour % 12 == 0 ? 12 : hour % 12;
  char text[16];
  std::snprintf(text, sizeof text, "%2d:%02d:%02d %s", twelve, minute, second, hour < 12 ? "am" : "pm");
  return text;
}

}  // namespace kirva::shell
