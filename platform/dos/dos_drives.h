// What a drive tells about itself: free space (of the drive, or of the file system holding a
// directory) and the data drive classification reads. Free space is given as DOS gave it to a
// program holding it in a long: at most 2^31 - 1 bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/drive_backend.h"

namespace dos {

// `drive` 0 is the current drive. kInvalidDrive for a letter not in the table; an empty drive
// is the critical error kDriveNotReady.
DosResult<DiskSpace> GetDiskSpace(char drive);
DosResult<int32_t> DiskFree(char drive);
// The same for the file system that holds the directory `path` ("C:\DATA", "A:"): where a
// drive is a host directory, other file systems may be mounted below its root, and what will be
// written there must fit there. A missing directory counts as its nearest existing parent.
DosResult<DiskSpace> GetDiskSpaceAt(std::string_view path);
DosResult<int32_t> DiskFreeAt(std::string_view path);
DosResult<DriveData> GetDriveData(char drive);

}  // namespace dos
