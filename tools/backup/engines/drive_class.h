// Drive classes as the backup sees a destination: what kind of drive a letter is, whether a
// backup there needs removable disks, and whether the drive exists at all.
//
// Classes come from the drive's parameter data (through platform/dos), the CD-ROM claim and
// the network drive table. A substituted drive is class 8 with the letter of the drive it
// stands for; DriveClassOf follows it to that drive's class.
#pragma once

#include <cstdint>

namespace kirva::backup {

enum class DriveClass : uint8_t {
  k360K = 0,
  k720K = 1,
  k1200K = 2,
  k1440K = 3,
  kOtherFloppy = 4,
  kBernoulli = 5,
  kHardDisk = 6,
  kRamDisk = 7,
  kSubstituted = 8,
  kUnknown = 9,
  kInvalid = 10,
  kNetwork = 11,
  kCdRom = 12,
};

struct DriveClassification {
  DriveClass driveClass = DriveClass::kInvalid;
  char realDrive = 0;  // for kSubstituted: the letter of the drive it stands for
};

// One classification step for a letter (upper- or lower-case).
DriveClassification ClassifyDrive(char letter);
// The class of the drive the letter finally stands for (never kSubstituted).
DriveClass DriveClassOf(char letter);
// False for hard, RAM and network drives: one volume file, no disk prompts.
bool IsRemovableForBackup(DriveClass driveClass);
// False for CD-ROM drives.
bool IsWritableForBackup(DriveClass driveClass);
// True when DOS can make the letter the current drive; the current drive stays as it was.
bool DriveExists(char letter);

}  // namespace kirva::backup
