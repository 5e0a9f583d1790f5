// One file of a backup set: the fields its file table entry stores, and the paths the engines
// keep beside them in memory (the file's full path on this machine and, when restoring, the
// path of its temporary file). The entry of a name of L characters takes L + 19 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_fields.h"

namespace kirva {

struct BackupFileEntry {
  std::string name;             // relative to the source directory, e.g. "BIN\KIRVACLR.DAT"
  uint32_t file_time = 0;       // DOS packed: time in the low word, date in the high word
  int32_t uncompressed_size = 0;
  int32_t compressed_size = 0;  // 0 in the provisional table
  uint8_t attributes = 0;       // DOS attribute byte
  uint8_t flags = 0;            // bit 0: stored
  uint32_t check_sum = 0;       // CRC-32 of the contents; 0 in the provisional table
  std::string full_path;        // up to 79 characters
  std::string temporary_path;   // restore only, up to 79 characters

  bool stored() const;
  size_t StoredSize() const;  // bytes of its table entry
};

using BackupFileTable = std::vector<BackupFileEntry>;

// Appends the entry's table bytes; `provisional` writes 0 for compressed size and check sum.
// The name is cut to 79 characters.
void AppendFileEntry(const BackupFileEntry& entry, bool provisional, std::vector<uint8_t>& out);

// The 18 fixed bytes after the name: file time, sizes, attributes, flags, check sum.
void DecodeEntryFields(ConstBytes fields, BackupFileEntry& entry);

}  // namespace kirva
