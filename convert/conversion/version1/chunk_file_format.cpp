/*
 * Converts a map entry between its 16 stored bytes and ChunkMapEntry, with the same field offsets
 * in both directions.
 */
#include "convert/conversion/version1/chunk_file_format.h"

#include <algorithm>

#include "common/byte_fields.h"
#include "common/length_text.h"

namespace kirva::conversion {

using namespace chunk_format;

std::optional<ChunkMapEntry> ParseChunkMapEntry(std::span<const std::uint8_t> bytes) {
  // This one check covers the reads below, which end at byte 14, so each of them has a value.
  if (bytes.size() < kMapEntrySize) return std::nullopt;
  ChunkMapEntry entry;
  entry.name = *ReadLengthText(bytes, kEntryName, kNameLength);
  entry.name_cut = bytes[kEntryName] > kNameLength;
  entry.number = *ReadU16(bytes, kEntryNumber);
  entry.size = *ReadU32(bytes, kEntrySize);
  entry.offset = *ReadU32(bytes, kEntryOffset);
  return entry;
}

bool FormatChunkMapEntry(const ChunkMapEntry& entry, std::span<std::uint8_t> bytes) {
  if (bytes.size() < kMapEntrySize) return false;
  // No write below touches the reserved byte 15; clearing first is what makes it 0.
  std::fill(bytes.begin(), bytes.begin() + kMapEntrySize, std::uint8_t{0});
  WriteLengthText(bytes, kEntryName, kNameLength, entry.name);
  WriteU16(bytes, kEntryNumber, entry.number);
  WriteU32(bytes, kEntrySize, entry.size);
  WriteU32(bytes, kEntryOffset, entry.offset);
  return true;
}

}  // namespace kirva::conversion
