// One 32-byte directory entry: name (11 bytes at 0), attributes (11), ten bytes kept as found
// (12..21), packed time (word, 22), packed date (word, 24), first cluster (word, 26), size
// (long, 28). A first name byte of 00h ends the directory; E5h marks a deleted entry.
#pragma once

#include <array>
#include <cstdint>

#include "common/byte_fields.h"
#include "common/dos_date_time.h"

#include "platform/disk/fat_name.h"

namespace kirva::disk {

inline constexpr size_t kDirEntryBytes = 32;
inline constexpr uint8_t kEntryEnd = 0x00;
inline constexpr uint8_t kEntryDeleted = 0xE5;

namespace FileAttribute {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kLabel = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
}  // namespace FileAttribute

struct DirEntry {
  ShortName name{};
  uint8_t attributes = 0;
  std::array<uint8_t, 10> reserved{};
  uint16_t time = 0;
  uint16_t date = 0;
  uint16_t firstCluster = 0;
  uint32_t size = 0;

  // `bytes` holds at least kDirEntryBytes.
  static DirEntry Parse(ConstBytes bytes);
  void Store(Bytes bytes) const;
  bool IsLabel() const { return (attributes & FileAttribute::kLabel) != 0; }
  bool IsDirectory() const { return (attributes & FileAttribute::kDirectory) != 0; }
};


}  // namespace kirva::disk
