// What a drive tells about itself: free space and the data drive classification reads. Free
// space is given as DOS gave it to a program holding it in a long: at most 2^31 - 1 bytes.
#pragma once

#include <cstdint>

#include "platform/dos/drive_backend.h"

namespace dos {

// `drive` 0 is the current drive. kInvalidDrive for a letter not in the table; an empty drive
// is the critical error kDriveNotReady.
DosResult<DiskSpace> GetDiskSpace(char drive);
DosResult<int32_t> DiskFree(char drive);
DosResult<DriveData> GetDriveData(char drive);

}  // namespace dos
