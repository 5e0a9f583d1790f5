// Floppy drives A: and B: (and up to H:) as drive backends: the FAT12 file system on the image
// file that the drive table names, read and written through the machine's BIOS diskette
// services, so that every DOS file operation works on a disk other tools can read.
//
// InstallFloppyDrives makes the drive table serve its floppy kinds this way; the drive letter
// is the BIOS drive (A: = 0) and the kind its drive type. File-system results come back as DOS
// errors: an empty drive kDriveNotReady, an unformatted disk kGeneralFailure, a read-only image
// kWriteProtected, a full disk kDiskFull with the count written.
#pragma once

#include <memory>

#include "common/dos_date_time.h"
#include "platform/dos/drive_backend.h"
#include "platform/dos/drive_table.h"

namespace dos {

// A backend over the BIOS drive `assignment.letter` - 'A', which it attaches to the machine's BIOS
// until the backend and the files opened through it are gone; nullptr for letters past H: or
// kinds that are no floppy.
std::shared_ptr<DriveBackend> MakeFloppyDrive(const DriveAssignment& assignment);

// Installs MakeFloppyDrive as the drive table's floppy factory (the table's floppy drives are
// rebuilt at once).
void InstallFloppyDrives();

// The DOS clock's reading as a packed stamp: what new and changed files on a floppy, and the
// label of a freshly formatted one, are stamped with.
kirva::DosDateTime FloppyStampNow();

}  // namespace dos
