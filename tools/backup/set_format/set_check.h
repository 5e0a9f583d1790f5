// The checks a reader makes of every field a backup set defines, beyond the volume check: the
// set header of a complete set (volume 1's own header, a date and time that exist, the zero
// bytes, at least one entry, a total that is not negative, the complete flag exactly 1, a
// source directory of at most 79 characters) and each table entry (a name of 1 to 79
// characters, a DOS date and time that exist, sizes that are not negative, a stream of at least
// one byte, the flags exactly "stored", the attributes of a plain file). A set that passes is
// one the backup could have written; its streams are checked as they are decoded.
#pragma once

#include "common/byte_fields.h"
#include "tools/backup/set_format/backup_file_entry.h"

namespace kirva {

// `header` holds the 134 bytes of the set header of a set whose complete flag is not 0.
bool SetHeaderIsSound(ConstBytes header);
bool EntryIsSound(const BackupFileEntry& entry);

}  // namespace kirva
