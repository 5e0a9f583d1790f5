/*
 * Builds a displayable copy of a name one byte at a time.
 */
#include "tools/backup/set_format/shown_name.h"

namespace kirva {

std::string ShownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += '^';
      // Flipping bit 6 turns 27 into 91, '[', and 127 into 63, '?'.
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace kirva
