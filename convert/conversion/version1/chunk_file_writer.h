// Writes version-1 chunk files (USERSET.DAT, DATASET.DAT) in the layout of chunk_file_format.h,
// for tests and for the demo's sample data set. The chunks go into the map in the order given,
// followed by empty entries up to the entry count, and their bytes into the data area in the same
// order. Tests that need a damaged file build the map themselves (BuildChunkFileBytes).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/conversion/version1/chunk_file_format.h"
#include "platform/dos/dos_error.h"

namespace kirva::conversion {

struct Chunk {
  std::string name;  // at most 4 characters
  std::uint16_t number = 0;
  std::vector<std::uint8_t> bytes;
};

struct ChunkFileLayout {
  std::uint16_t version = chunk_format::kCreatedVersion;
  // Map entries; none = the chunk count, at least 10. Chunks beyond the count are left out.
  std::optional<std::uint16_t> entry_count;
  std::uint16_t third_word = chunk_format::kCreatedThirdWord;
};

// The whole file: header, `map` (then empty entries up to the count) and the data area.
std::vector<std::uint8_t> BuildChunkFileBytes(std::span<const ChunkMapEntry> map,
                                              std::span<const std::uint8_t> data_area,
                                              const ChunkFileLayout& layout = {});
// The whole file for these chunks, each placed behind the one before in the data area.
std::vector<std::uint8_t> BuildChunkFile(std::span<const Chunk> chunks, const ChunkFileLayout& layout = {});
// Creates (or overwrites) the file `name` (a DOS path) with BuildChunkFile's bytes.
dos::DosError WriteChunkFile(std::string_view name, std::span<const Chunk> chunks,
                             const ChunkFileLayout& layout = {});
// Creates (or overwrites) the file with exactly these bytes.
dos::DosError WriteFileBytes(std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace kirva::conversion
