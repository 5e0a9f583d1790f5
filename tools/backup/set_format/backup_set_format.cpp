/*
 * Encodes, decodes and checks the headers of a backup set. The set header is built on top of
 * volume 1's header, so both share one routine for the first 44 bytes. Checking a volume parses
 * its number as a value and compares the remaining constant bytes one by one.
 */
#include "tools/backup/set_format/backup_set_format.h"

#include <algorithm>

namespace kirva::backup_format {

std::string VolumeFileName(std::string_view directory) {
  std::string name(directory);
  name += kVolumeFileName;
  return name;
}

BackupVolumeHeader BuildVolumeHeader(uint16_t number, int32_t set_date, int32_t set_time) {
  BackupVolumeHeader header{};
  std::copy(kHeaderConstant.begin(), kHeaderConstant.end(), header.begin());
  std::string digits = std::to_string(number);
  // Right-aligns the digits over the blanks of the constant: 23 has two digits and starts at 29 +
  // 5 - 2 = 32. The largest uint16_t, 65535, fills all five places.
  std::copy(digits.begin(), digits.end(),
            header.begin() + kVolumeNumberOffset + kVolumeNumberWidth - digits.size());
  WriteI32(header, kSetDateOffset, set_date);
  WriteI32(header, kSetTimeOffset, set_time);
  return header;
}

std::array<uint8_t, kSetHeaderSize> EncodeSetHeader(const BackupSetHeader& h) {
  std::array<uint8_t, kSetHeaderSize> bytes{};
  const auto volume = BuildVolumeHeader(1, h.set_date, h.set_time);
  std::copy(volume.begin(), volume.end(), bytes.begin());
  WriteU16(bytes, kVolumeCountOffset, h.volume_count);
  WriteU16(bytes, kEntryCountOffset, h.entry_count);
  WriteI32(bytes, kTotalSizeOffset, h.total_size);
  WriteU8(bytes, kCompleteOffset, h.complete);
  // With its length byte the cut text ends at 54 + 1 + 79 = 134 at most, exactly the end of the
  // header.
  const std::string_view dir = std::string_view(h.source_directory).substr(0, kSourceDirectoryCapacity);
  WriteU8(bytes, kSourceDirectoryOffset, static_cast<uint8_t>(dir.size()));
  WriteRaw(bytes, kSourceDirectoryOffset + 1, dir);
  return bytes;
}

BackupSetHeader DecodeSetHeader(ConstBytes bytes) {
  BackupSetHeader h;
  // A field that cannot be read becomes 0, so short input gives zeros here and no error.
  h.set_date = ReadI32(bytes, kSetDateOffset).value_or(0);
  h.set_time = ReadI32(bytes, kSetTimeOffset).value_or(0);
  h.volume_count = ReadU16(bytes, kVolumeCountOffset).value_or(0);
  h.entry_count = ReadU16(bytes, kEntryCountOffset).value_or(0);
  h.total_size = ReadI32(bytes, kTotalSizeOffset).value_or(0);
  h.complete = ReadU8(bytes, kCompleteOffset).value_or(0);
  const size_t length =
      std::min<size_t>(ReadU8(bytes, kSourceDirectoryOffset).value_or(0), kSourceDirectoryCapacity);
  h.source_directory = ReadRaw(bytes, kSourceDirectoryOffset + 1, length).value_or("");
  return h;
}

int32_t ParseVolumeNumber(ConstBytes header) {
  if (!FieldFits(header.size(), kVolumeNumberOffset, kVolumeNumberWidth)) return -1;
  size_t begin = kVolumeNumberOffset;
  size_t end = kVolumeNumberOffset + kVolumeNumberWidth;
  while (end > begin && header[end - 1] == ' ') --end;
  while (begin < end && header[begin] == ' ') ++begin;
  // An all-blank field has no digits and must not pass as 0.
  if (begin == end) return -1;
  int32_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    // Blanks between digits and signs fail here, so "  1 2" and "   -1" both give -1.
    if (header[i] < '0' || header[i] > '9') return -1;
    // Five digits reach 99999 at most, so the value cannot overflow.
    value = value * 10 + (header[i] - '0');
  }
  return value;
}

bool VolumeHeaderMatches(ConstBytes header, uint16_t number, int32_t set_date, int32_t set_time) {
  if (header.size() < kVolumeHeaderSize) return false;
  // The -1 of an unreadable number can never equal a uint16_t, so this also rejects malformed
  // fields.
  if (ParseVolumeNumber(header) != number) return false;
  for (size_t i = 0; i < kHeaderConstant.size(); ++i) {
    // The number was already compared by value, so its bytes are skipped; a left-aligned "1    "
    // still matches volume 1.
    const bool in_number = i >= kVolumeNumberOffset && i < kVolumeNumberOffset + kVolumeNumberWidth;
    const uint8_t expected = static_cast<uint8_t>(kHeaderConstant[i]);
    if (!in_number && header[i] != expected) return false;
  }
  if (set_date != 0 && set_time != 0) {
    if (ReadI32(header, kSetDateOffset) != set_date) return false;
    if (ReadI32(header, kSetTimeOffset) != set_time) return false;
  }
  return true;
}

}  // namespace kirva::backup_format
