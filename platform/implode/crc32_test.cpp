/*
 * Checks crc32 against known values and shows that a checksum may be built up piece by piece.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/implode/compression_kit.h"

namespace kirva {
namespace {

uint32_t Crc(const std::string& s) {
  // Starts at all ones and complements at the end, so empty input gives 0.
  return ~crc32(reinterpret_cast<const uint8_t*>(s.data()), s.size(), 0xFFFFFFFFu);
}

TEST(Crc32, MatchesTheZipCheckValues) {
  EXPECT_EQ(Crc(""), 0u);
  EXPECT_EQ(Crc("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(Crc32, RunningValueOverPiecesEqualsOneCall) {
  const std::string s = "Kirvandelstrome Backup File #";
  uint32_t running = 0xFFFFFFFFu;
  // The 29 characters make five pieces of 5 and a last one of 4, which the min below keeps inside
  // the string.
  for (size_t i = 0; i < s.size(); i += 5) {
    running = crc32(reinterpret_cast<const uint8_t*>(s.data()) + i,
                    std::min<size_t>(5, s.size() - i), running);
  }
  EXPECT_EQ(~running, Crc(s));
}

}  // namespace
}  // namespace kirva
