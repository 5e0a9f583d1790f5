/*
 * Writes a file table entry as a length byte, the name and 18 fixed bytes. Decoding covers the
 * fixed bytes only, so the caller must take the length and name off first.
 */
#include "tools/backup/set_format/backup_file_entry.h"

#include <algorithm>
#include <array>

#include "tools/backup/set_format/backup_set_format.h"

namespace kirva {

bool BackupFileEntry::stored() const { return (flags & backup_format::kEntryStored) != 0; }

size_t BackupFileEntry::StoredSize() const {
  return 1 + std::min(name.size(), backup_format::kMaxNameLength) + backup_format::kEntryFixedSize;
}

void AppendFileEntry(const BackupFileEntry& entry, bool provisional, std::vector<uint8_t>& out) {
  const size_t length = std::min(entry.name.size(), backup_format::kMaxNameLength);
  out.push_back(static_cast<uint8_t>(length));
  out.insert(out.end(), entry.name.begin(), entry.name.begin() + static_cast<ptrdiff_t>(length));
  std::array<uint8_t, backup_format::kEntryFixedSize> fields{};
  ByteWriter w(fields);
  w.U32(entry.file_time);
  w.I32(entry.uncompressed_size);
  // A zero takes the same four bytes as the real size, so provisional and final entries have equal
  // length.
  w.I32(provisional ? 0 : entry.compressed_size);
  w.U8(entry.attributes);
  w.U8(entry.flags);
  w.U32(provisional ? 0 : entry.check_sum);
  out.insert(out.end(), fields.begin(), fields.end());
}

void DecodeEntryFields(ConstBytes fields, BackupFileEntry& entry) {
  // These reads must keep the order and widths used in AppendFileEntry, because no field carries a
  // tag.
  ByteReader r(fields);
  entry.file_time = r.U32();
  entry.uncompressed_size = r.I32();
  entry.compressed_size = r.I32();
  entry.attributes = r.U8();
  entry.flags = r.U8();
  entry.check_sum = r.U32();
}

}  // namespace kirva
