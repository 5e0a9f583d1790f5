#include "tools/backup/engines/drive_class.h"

#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_drives.h"

namespace kirva::backup {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

DriveClass ByParameterBlock(const dos::DriveData& d) {
  if (d.fat_count == 1) return DriveClass::kRamDisk;
  const uint8_t media = d.media_descriptor;
  if (media == 0xF8) return DriveClass::kHardDisk;
  if (media > 0xFB && d.sectors_per_fat != 2) return DriveClass::kBernoulli;
  if (media > 0xF8) {
    switch (d.highest_cluster) {
      case 355: return DriveClass::k360K;
      case 714:
      case 1423: return DriveClass::k720K;
      case 2372: return DriveClass::k1200K;
      default: return DriveClass::kOtherFloppy;
    }
  }
  if (media == 0xF0 && d.highest_cluster == 2848) return DriveClass::k1440K;
  return d.cdrom ? DriveClass::kCdRom : DriveClass::kUnknown;
}

}  // namespace

DriveClassification ClassifyDrive(char letter) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return {};
  const dos::DosResult<dos::DriveData> data = dos::GetDriveData(letter);
  if (data.ok() && data.value.has_parameter_block) {
    const dos::DriveData& d = data.value;
    if (d.drive_number != letter - 'A') {
      return DriveClassification{DriveClass::kSubstituted, static_cast<char>('A' + d.drive_number)};
    }
    return DriveClassification{ByParameterBlock(d), 0};
  }
  // Without a parameter block (or with a drive that failed to give one) the flags of the
  // CD-ROM extension and the network shell decide; a drive that answers neither is invalid.
  if (data.ok() && data.value.cdrom) return DriveClassification{DriveClass::kCdRom, 0};
  if (data.ok() && data.value.network) return DriveClassification{DriveClass::kNetwork, 0};
  return {};
}

DriveClass DriveClassOf(char letter) {
  DriveClassification c = ClassifyDrive(letter);
  // A chain of substitutions is at most as long as there are letters; a loop ends as invalid.
  for (int hops = 0; c.driveClass == DriveClass::kSubstituted; ++hops) {
    if (hops == 26) return DriveClass::kInvalid;
    c = ClassifyDrive(c.realDrive);
  }
  return c.driveClass;
}

bool IsRemovableForBackup(DriveClass c) {
  return c != DriveClass::kHardDisk && c != DriveClass::kRamDisk && c != DriveClass::kNetwork;
}

bool IsWritableForBackup(DriveClass c) { return c != DriveClass::kCdRom; }

bool DriveExists(char letter) {
  letter = Upper(letter);
  if (letter < 'A' || letter > 'Z') return false;
  const char previous = dos::CurrentDrive();
  dos::SetCurrentDrive(letter);
  const bool exists = dos::CurrentDrive() == letter;
  dos::SetCurrentDrive(previous);
  return exists;
}

}  // namespace kirva::backup
