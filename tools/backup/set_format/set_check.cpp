#include "tools/backup/set_format/set_check.h"

#include "common/day_number.h"
#include "common/dos_date_time.h"
#include "tools/backup/set_format/backup_set_format.h"

namespace kirva {
namespace {

// The attribute bits a file can carry: read-only, hidden, system, archive. A volume label, a
// directory or the two unused bits are no file the backup found.
constexpr uint8_t kFileAttributeBits = 0x01 | 0x02 | 0x04 | 0x20;

}  // namespace

bool SetHeaderIsSound(ConstBytes header) {
  using namespace backup_format;
  if (header.size() < kSetHeaderSize) return false;
  if (!VolumeHeaderMatches(header, 1, 0, 0)) return false;
  const BackupSetHeader h = DecodeSetHeader(header);
  if (!DateOfDayNumber(h.set_date) || !TimeOfSecondOfDay(h.set_time)) return false;
  if (header[kVolumeCountOffset - 1] != 0) return false;  // the reserved byte
  if (h.volume_count == 0 || h.entry_count == 0 || h.total_size < 0 || h.complete != 1) return false;
  const size_t length = header[kSourceDirectoryOffset];
  if (length > kSourceDirectoryCapacity) return false;
  for (size_t i = kSourceDirectoryOffset + 1 + length; i < kSetHeaderSize; ++i) {
    if (header[i] != 0) return false;
  }
  return true;
}

bool EntryIsSound(const BackupFileEntry& entry) {
  if (entry.name.empty() || entry.name.size() > backup_format::kMaxNameLength) return false;
  const DosDateTime stamp = SplitDosFileTime(entry.file_time);
  if (!UnpackDosDate(stamp.date) || !UnpackDosTime(stamp.time)) return false;
  if (entry.uncompressed_size < 0 || entry.compressed_size <= 0) return false;
  if (entry.flags != backup_format::kEntryStored) return false;
  return (entry.attributes & ~kFileAttributeBits) == 0;
}

}  // namespace kirva
