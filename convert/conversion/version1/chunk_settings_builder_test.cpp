/*
 * Writes both settings files through the builder and reads them back with ChunkFile, checking
 * chunk sizes and chosen fields. Most offsets are spelled out as numbers instead of taken from
 * settings_chunks, so a changed constant there shows up as a failure.
 */
#include "convert/conversion/version1/chunk_settings_builder.h"

#include <gtest/gtest.h>

#include "common/byte_fields.h"
#include "common/length_text.h"
#include "convert/conversion/version1/chunk_file.h"
#include "platform/dos/dos_test_fixture.h"

namespace kirva::conversion {
namespace {

using namespace settings_chunks;

class ChunkSettingsBuilderTest : public dos::testing::DosTest {};

TEST_F(ChunkSettingsBuilderTest, WritesBothFilesWithEveryChunkAtTheSizeOfItsArea) {
  UserSettings user;
  user.options = "-I";
  DataSettings data;
  data.password = "Open";
  // The last entry of each group is set, since a wrong start or stride shows most at the far end.
  data.general.table[49] = {"Last", "L", -7};
  data.general.attendance[9] = {'Q', "Quiet"};
  data.counters[9] = 99;
  data.counters_in_use = 1;
  // The shift of 10 is passed in and differs from the default 13, so the result does not depend on
  // the environment setting.
  ASSERT_EQ(WriteSettingsChunkFiles(user, data, 10, "C:\\"), dos::kOk);

  std::array<std::uint8_t, data6::kSize> chunk6{};
  // Any line the reader reports fails the test.
  ChunkFile unit([](std::string_view line) { ADD_FAILURE() << line; }, chunk6);
  ASSERT_TRUE(unit.Open("USERSET.DAT"));
  const std::size_t user_sizes[] = {user1::kSize, user2::kSize, user3::kSize, user4::kSize};
  for (std::uint16_t n = 1; n <= 4; ++n) EXPECT_EQ(unit.FindChunk("USER", n)->size, user_sizes[n - 1]);
  std::vector<std::uint8_t> options(user3::kSize);
  ASSERT_TRUE(unit.ReadChunk("USER", 3, options));
  EXPECT_EQ(*ReadLengthText(options, 0, 255), "-I");
  unit.Close();

  ASSERT_TRUE(unit.Open("DATASET.DAT"));
  const std::size_t data_sizes[] = {data1::kSize, general::kSize, data3::kSize, data4::kSize, data5::kSize, data6::kSize};
  for (std::uint16_t n = 1; n <= 6; ++n) EXPECT_EQ(unit.FindChunk("DATA", n)->size, data_sizes[n - 1]);
  std::vector<std::uint8_t> data1_area(data1::kSize);
  ASSERT_TRUE(unit.ReadChunk("DATA", 1, data1_area));
  // Each code is 10 lower in the file, while the length is still 4.
  EXPECT_EQ(*ReadLengthText(data1_area, 59, 10), std::string({'O' - 10, 'p' - 10, 'e' - 10, 'n' - 10}));
  std::vector<std::uint8_t> general_area(general::kSize);
  ASSERT_TRUE(unit.ReadChunk("DATA", 2, general_area));
  EXPECT_EQ(*ReadLengthText(general_area, 865 + 46 * 49, 25), "Last");
  EXPECT_EQ(*ReadI32(general_area, 865 + 46 * 49 + 42), -7);
  // Attendance entry 10: its code is at 733 + 12 * 10 = 853, its text one byte on.
  EXPECT_EQ(general_area[733 + 120], 'Q');
  EXPECT_EQ(*ReadLengthText(general_area, 734 + 120, 10), "Quiet");
  ASSERT_TRUE(unit.ReadChunk("DATA", 6, chunk6));
  EXPECT_EQ(chunk6[0], 1);
  // Counter of type 9: 1 + 4 * 9 = 37.
  EXPECT_EQ(*ReadI32(chunk6, 37), 99);
  EXPECT_EQ(*ReadI32(chunk6, 41), 1);
}

}  // namespace
}  // namespace kirva::conversion
