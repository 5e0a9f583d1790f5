/*
 * Gathers the BIOS, DOS version, free memory and clock that the formatter works with, and looks up
 * a drive's type through the same BIOS.
 */
#include "platform/dos/dos_memory.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/floppy_drive.h"
#include "tools/backup/format/format_floppy.h"

namespace kirva::backup {

FormatMachine CurrentFormatMachine() {
  FormatMachine m;
  m.bios = &disk::TheFloppyBios();
  m.dosMajorVersion = dos::GetDosVersion().major;
  m.largestFreeBlock = dos::LargestFreeBlock();
  m.now = dos::FloppyStampNow;
  return m;
}

uint8_t FloppyDriveType(int drive) {
  const disk::DriveParameters p = disk::TheFloppyBios().GetDriveParameters(drive);
  // A failed query gives 0.
  return p.status == disk::BiosStatus::kOk ? p.driveType : 0;
}

}  // namespace kirva::backup
