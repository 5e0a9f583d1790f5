/*
 * Turns chunks into the bytes of a chunk file and puts them on disk. BuildChunkFile joins the
 * chunks' bytes into one data area and notes each one's size and offset in a map;
 * BuildChunkFileBytes sets a header and the padded map in front of it. The entry count fixes where
 * the data area starts, so both builders take it from EntryCountFor. Nothing touches the disk
 * until the whole image is in memory.
 */
#include "convert/conversion/version1/chunk_file_writer.h"

#include <algorithm>

#include "common/byte_fields.h"
#include "platform/dos/dos_files.h"

namespace kirva::conversion {

using namespace chunk_format;

namespace {

// A count given in the layout wins, even when it is below the number of chunks. Otherwise 4 chunks
// still get 10 entries and 12 chunks get 12.
std::uint16_t EntryCountFor(std::size_t chunk_count, const ChunkFileLayout& layout) {
  if (layout.entry_count) return *layout.entry_count;
  return static_cast<std::uint16_t>(std::max<std::size_t>(chunk_count, kCreatedEntryCount));
}

}  // namespace

std::vector<std::uint8_t> BuildChunkFileBytes(std::span<const ChunkMapEntry> map,
                                              std::span<const std::uint8_t> data_area,
                                              const ChunkFileLayout& layout) {
  const std::uint16_t entry_count = EntryCountFor(map.size(), layout);
  const std::size_t data_start = DataAreaOffset(entry_count);
  std::vector<std::uint8_t> file(data_start + data_area.size(), 0);
  WriteU16(file, 0, layout.version);
  WriteU16(file, 2, entry_count);
  WriteU16(file, 4, layout.third_word);
  const ChunkMapEntry empty{std::string(kEmptyEntryName), 0, 0, 0};
  for (std::uint16_t k = 1; k <= entry_count; ++k) {
    // Entries are numbered from 1 but `map` from 0. Map entries past the count are not written,
    // while the data area is still copied whole.
    const ChunkMapEntry& entry = k <= map.size() ? map[k - 1] : empty;
    FormatChunkMapEntry(entry, std::span(file).subspan(MapEntryOffset(k), kMapEntrySize));
  }
  std::copy(data_area.begin(), data_area.end(), file.begin() + static_cast<std::ptrdiff_t>(data_start));
  return file;
}

std::vector<std::uint8_t> BuildChunkFile(std::span<const Chunk> chunks, const ChunkFileLayout& layout) {
  // Cut here, before any bytes are gathered, so that a left-out chunk takes no room in the data
  // area.
  const std::size_t kept = std::min<std::size_t>(chunks.size(), EntryCountFor(chunks.size(), layout));
  std::vector<ChunkMapEntry> map;
  std::vector<std::uint8_t> data_area;
  for (std::size_t i = 0; i < kept; ++i) {
    const Chunk& chunk = chunks[i];
    // The offset is the data area's size before this chunk is appended: chunks of 257 and 769
    // bytes get offsets 0 and 257.
    map.push_back(ChunkMapEntry{chunk.name, chunk.number, static_cast<std::uint32_t>(chunk.bytes.size()),
                                static_cast<std::uint32_t>(data_area.size())});
    data_area.insert(data_area.end(), chunk.bytes.begin(), chunk.bytes.end());
  }
  ChunkFileLayout fixed = layout;
  fixed.entry_count = EntryCountFor(chunks.size(), layout);
  return BuildChunkFileBytes(map, data_area, fixed);
}

dos::DosError WriteFileBytes(std::string_view name, std::span<const std::uint8_t> bytes) {
  dos::File file;
  if (dos::DosError error = file.Create(name); error != dos::kOk) return error;
  const dos::DosResult<std::uint32_t> written = file.Write(bytes);
  if (!written.ok()) return written.error;
  // DOS reports a full disk as a successful write of fewer bytes, so the count has to be compared
  // too.
  if (written.value != bytes.size()) return dos::kDiskFull;
  return file.Close();
}

dos::DosError WriteChunkFile(std::string_view name, std::span<const Chunk> chunks, const ChunkFileLayout& layout) {
  return WriteFileBytes(name, BuildChunkFile(chunks, layout));
}

}  // namespace kirva::conversion
