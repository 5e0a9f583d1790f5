// The backup set's byte layout: constants shared by the volume writer and reader, and the
// encoders of the two headers. A set is one logical stream (134-byte set header, file table,
// compressed streams back to back) cut into volume files of one name; every volume starts with
// a 44-byte volume header, and volume 1's is the start of the set header. BACKUP-SET-FORMAT.md
// beside this file draws the layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/byte_fields.h"

namespace kirva::backup_format {

// Every volume of every set has this name; the volume number is in the header.
inline constexpr std::string_view kVolumeFileName = "KIRVA\xFF\xFF\xFF.BAK";
inline constexpr std::string_view kVolumeLabel = "KV BACKUP";

inline constexpr size_t kVolumeHeaderSize = 44;
inline constexpr size_t kSetHeaderSize = 134;
inline constexpr std::string_view kSignature = "Kirvandelstrome Backup File #";
// Bytes 0..35 of every volume header with the number field blank.
inline constexpr std::string_view kHeaderConstant{"Kirvandelstrome Backup File #     \x1A\0", 36};
inline constexpr size_t kVolumeNumberOffset = 29;  // 5 characters, right-aligned decimal
inline constexpr size_t kVolumeNumberWidth = 5;
inline constexpr size_t kSetDateOffset = 36;       // long: day number
inline constexpr size_t kSetTimeOffset = 40;       // long: second-of-day number
inline constexpr size_t kVolumeCountOffset = 45;   // word; written, never read
inline constexpr size_t kEntryCountOffset = 47;    // word
inline constexpr size_t kTotalSizeOffset = 49;     // long: sum of uncompressed sizes
inline constexpr size_t kCompleteOffset = 53;      // 0 provisional, 1 final
inline constexpr size_t kSourceDirectoryOffset = 54;
inline constexpr size_t kSourceDirectoryCapacity = 79;  // short string in 80 bytes, rest 0

// A file table entry: name length L, name, then these fixed fields (L + 19 bytes in all).
inline constexpr size_t kMaxNameLength = 79;
inline constexpr size_t kEntryFixedSize = 18;  // after the name: 4+4+4+1+1+4
inline constexpr uint8_t kEntryStored = 0x01;  // flags bit 0: the file was found and is stored

// The 44 bytes at the start of every volume file: signature, number field, end-of-text mark,
// zero, set date and set time.
using BackupVolumeHeader = std::array<uint8_t, kVolumeHeaderSize>;

struct BackupSetHeader {
  int32_t set_date = 0;
  int32_t set_time = 0;
  uint16_t volume_count = 0;  // the writer keeps its current volume number here
  uint16_t entry_count = 0;
  int32_t total_size = 0;
  uint8_t complete = 0;
  std::string source_directory;
};

// directory (ending in a backslash) + the volume file name.
std::string VolumeFileName(std::string_view directory);

// The 44-byte header of volume `number` of the set started at `set_date`, `set_time`.
BackupVolumeHeader BuildVolumeHeader(uint16_t number, int32_t set_date, int32_t set_time);

// The 134 bytes of the set header (volume number 1); the source directory is cut to 79.
std::array<uint8_t, kSetHeaderSize> EncodeSetHeader(const BackupSetHeader& header);
// `bytes` must hold at least 134 bytes; a source directory length above 79 is cut to 79.
BackupSetHeader DecodeSetHeader(ConstBytes bytes);

// The volume number field read as the check reads it: trailing spaces dropped, leading spaces
// allowed, then only digits. -1 when it is not a number.
int32_t ParseVolumeNumber(ConstBytes header);

// The checks of a volume header against the expected number and, when both are non-zero, the
// set date and time.
bool VolumeHeaderMatches(ConstBytes header, uint16_t number, int32_t set_date, int32_t set_time);

}  // namespace kirva::backup_format
