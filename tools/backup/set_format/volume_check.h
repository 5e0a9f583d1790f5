// The check of a volume file against the expected volume number and set date and time, shared
// by the restore (every volume) and the backup (volume 1 reinserted at the end).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/backup/set_format/volume_media.h"

namespace kirva {

// True if the file exists, opens read-only, yields 44 bytes and its header matches (number,
// signature and constant bytes, and the date and time when both are non-zero). On success the
// file is left open in `opened`, positioned after its header; on failure it is closed. Nothing
// is reported: a failed check is an answer, not an error.
bool CheckVolumeFile(VolumeMedia& media, const std::string& path, uint16_t number,
                     int32_t set_date, int32_t set_time, std::unique_ptr<VolumeFile>& opened);

}  // namespace kirva
