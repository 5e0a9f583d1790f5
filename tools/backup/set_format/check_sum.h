// The check sum of the backup set's files (the kit's CRC-32: reflected polynomial 0xEDB88320,
// running value passed in and out uncomplemented), computed eight bytes at a step from eight
// tables. The value is the same as the kit's byte-at-a-time crc32 for every input; the engines
// use it for their check sums because the sum is computed over every byte of every file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kirva::backup {

uint32_t UpdateCheckSumFast(const uint8_t* buffer, size_t count, uint32_t running);

}  // namespace kirva::backup
