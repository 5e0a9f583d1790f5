/*
 * Checks the fast check sum against the kit's crc32 on pseudo-random data, whole and split in two,
 * and then against a known CRC-32 value.
 */
#include "tools/backup/set_format/check_sum.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/implode/compression_kit.h"

namespace kirva::backup {
namespace {

// Every length around the eight-byte steps and every alignment, continued across calls.
TEST(CheckSum, SameValueAsTheKitsCrc) {
  // The fixed seed repeats the same data on each run.
  std::mt19937 rng(5);
  std::vector<uint8_t> data(300);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  for (size_t start = 0; start < 9; ++start) {
    // Steps of 7 reach every remainder modulo 8, so all tail lengths occur.
    for (size_t length = 0; start + length <= data.size(); length += 7) {
      const uint32_t kit = crc32(data.data() + start, length, 0xFFFFFFFFu);
      EXPECT_EQ(UpdateCheckSumFast(data.data() + start, length, 0xFFFFFFFFu), kit);
      const size_t half = length / 2;
      EXPECT_EQ(UpdateCheckSumFast(data.data() + start + half, length - half,
                                   UpdateCheckSumFast(data.data() + start, half, 0xFFFFFFFFu)),
                kit);
    }
  }
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // The function does not invert its result, so the caller complements it to get the standard
  // value.
  EXPECT_EQ(~UpdateCheckSumFast(check, 9, 0xFFFFFFFFu), 0xCBF43926u);
}

}  // namespace
}  // namespace kirva::backup
