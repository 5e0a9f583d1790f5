/*
 * Builds the lookup tables at compile time, then folds the input into the running value in blocks
 * of eight, finishing any remaining bytes singly.
 */
#include "tools/backup/set_format/check_sum.h"

#include <array>

namespace kirva::backup {
namespace {

using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i) {
    // Entry t[s][i] is byte i's effect after s further zero bytes, so t[0] must be complete first.
    for (size_t s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
  }
  return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

uint32_t UpdateCheckSumFast(const uint8_t* buffer, size_t count, uint32_t running) {
  uint32_t crc = running;
  while (count >= 8) {
    // Joining bytes by shifts works at any alignment and on either byte order.
    const uint32_t low = crc ^ (static_cast<uint32_t>(buffer[0]) | static_cast<uint32_t>(buffer[1]) << 8 |
                                static_cast<uint32_t>(buffer[2]) << 16 | static_cast<uint32_t>(buffer[3]) << 24);
    // Byte 0 has seven bytes after it and uses table 7; byte 7 uses table 0.
    crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
          kTables[4][low >> 24] ^ kTables[3][buffer[4]] ^ kTables[2][buffer[5]] ^ kTables[1][buffer[6]] ^
          kTables[0][buffer[7]];
    buffer += 8;
    count -= 8;
  }
  while (count-- > 0) crc = (crc >> 8) ^ kTables[0][(crc ^ *buffer++) & 0xFF];
  return crc;
}

}  // namespace kirva::backup
