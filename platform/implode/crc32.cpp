// CRC-32 as ZIP and IEEE 802.3 define it, one byte at a time through a 256-entry table.
#include <array>

#include "platform/implode/compression_kit.h"

namespace kirva {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t crc32(const uint8_t* buffer, size_t count, uint32_t running) {
  for (size_t i = 0; i < count; ++i) running = (running >> 8) ^ kTable[(buffer[i] ^ running) & 0xFF];
  return running;
}

}  // namespace kirva
