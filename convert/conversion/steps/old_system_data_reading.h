// The version-1 settings as the old-system-data step reads them: one area per settings chunk of
// USERSET.DAT and DATASET.DAT, each of the size the step keeps (chunk_settings.h), and one
// Reading of both files into them. A chunk that is missing gets its default; a file that cannot
// be opened ends the Reading early, and the areas keep what they held.
#pragma once

#include <array>
#include <cstdint>

#include "convert/conversion/version1/chunk_file.h"
#include "convert/conversion/version1/chunk_settings.h"

namespace kirva::conversion {

struct VersionOneSettings {
  std::array<std::uint8_t, settings_chunks::user1::kSize> user1{};
  std::array<std::uint8_t, settings_chunks::user2::kSize> user2{};
  std::array<std::uint8_t, settings_chunks::user3::kSize> user3{};
  std::array<std::uint8_t, settings_chunks::user4::kSize> user4{};
  std::array<std::uint8_t, settings_chunks::data1::kSize> data1{};
  std::array<std::uint8_t, settings_chunks::general::kSize> general{};  // DATA 2
  std::array<std::uint8_t, settings_chunks::data3::kSize> data3{};
  std::array<std::uint8_t, settings_chunks::data4::kSize> data4{};
  std::array<std::uint8_t, settings_chunks::data5::kSize> data5{};
  // DATA 6; also the chunk-6 area of the chunk-file unit, which marks it for old files.
  std::array<std::uint8_t, settings_chunks::data6::kSize> data6{};
};

// One Reading: sets `renumbering`, reads USER 1 to 4 from UserSet.dat and DATA 1 to 6 from
// dataset.dat through `unit` (whose chunk-6 area must be settings.data6), takes the renumbering
// flag from DATA 6 when it is there, and undoes the shift of the access password in DATA 1.
void ReadVersionOneSettings(ChunkFile& unit, VersionOneSettings& settings, int password_shift, bool& renumbering);

}  // namespace kirva::conversion
