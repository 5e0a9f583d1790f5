// The chunk-file format of the version-1 settings files USERSET.DAT and DATASET.DAT: named,
// numbered blocks of bytes (chunks) behind a fixed-size map. Shared by the reader (chunk_file.h)
// and the writer (chunk_file_writer.h). All integers are little-endian.
//
//   offset          width    field
//   0               2        format version (5 in files made by the unit)
//   2               2        number of map entries N (10 in files made by the unit)
//   4               2        third header word (2 in files made by the unit; readers ignore it)
//   6               16 N     the map; entry k (from 1) lies at 16 k - 10
//   6 + 16 N        ...      the data area; a chunk's bytes lie at 6 + 16 N + its offset
//
// A map entry: name (length byte + 4 characters), number (2), size (4), offset into the data
// area (4), reserved byte 0. An empty entry has the name of four blanks and zeros elsewhere.
// A chunk is identified by name (case matters) and number; of equal entries the last one counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kirva::conversion {

namespace chunk_format {

inline constexpr std::size_t kHeaderSize = 6;
inline constexpr std::size_t kMapEntrySize = 16;
inline constexpr std::size_t kNameLength = 4;  // a chunk name holds at most 4 characters

// Fields of a map entry, by offset within the entry.
inline constexpr std::size_t kEntryName = 0;
inline constexpr std::size_t kEntryNumber = 5;
inline constexpr std::size_t kEntrySize = 7;
inline constexpr std::size_t kEntryOffset = 11;
inline constexpr std::size_t kEntryReserved = 15;

// What the unit writes into a file it creates.
inline constexpr std::uint16_t kCreatedVersion = 5;
inline constexpr std::uint16_t kCreatedEntryCount = 10;
inline constexpr std::uint16_t kCreatedThirdWord = 2;
inline constexpr std::string_view kEmptyEntryName = "    ";

// Files of an older version (below 5) mark byte 0 of the DATASET.DAT chunk-6 area: such data
// sets always renumber their IDs unless chunk 6 itself says otherwise.
inline constexpr std::uint16_t kCurrentVersion = 5;
inline constexpr std::size_t kChunk6AreaSize = 50;

// Chunks above this size are reported as unsupported; only chunks below kChunkLimit are loaded.
inline constexpr std::uint32_t kLargestSupportedChunk = 65519;
inline constexpr std::uint32_t kChunkLimit = 65536;

// Codes that go with the unit's own messages (the others carry the DOS error number).
inline constexpr int kUnitMessageCode = 5;
inline constexpr int kChunkMessageCode = 203;

// File offset of map entry k (from 1) and of the data area of a file with `entry_count` entries.
constexpr std::uint32_t MapEntryOffset(std::uint32_t k) { return 16 * k - 10; }
constexpr std::uint64_t DataAreaOffset(std::uint32_t entry_count) {
  return kHeaderSize + static_cast<std::uint64_t>(kMapEntrySize) * entry_count;
}

}  // namespace chunk_format

struct ChunkMapEntry {
  std::string name;  // at most 4 characters
  std::uint16_t number = 0;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;  // from the start of the data area
  // The stored length byte was above 4: the name read is cut, not the name stored, which is
  // then no chunk name at all.
  bool name_cut = false;
};

// The entry in its 16 bytes; no value when `bytes` is shorter. A name length above 4 is cut
// (and marked so).
std::optional<ChunkMapEntry> ParseChunkMapEntry(std::span<const std::uint8_t> bytes);
// Writes the 16 bytes of the entry (the name cut to 4 characters); false when `bytes` is short.
bool FormatChunkMapEntry(const ChunkMapEntry& entry, std::span<std::uint8_t> bytes);

}  // namespace kirva::conversion
