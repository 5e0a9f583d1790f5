#include "tools/backup/engines/shared_dos_media.h"

#include "tools/backup/engines/dos_volume_media.h"

namespace kirva::backup {

VolumeMedia& SharedDosVolumeMedia() {
  // Built on the first call and kept until the program ends.
  static DosVolumeMedia media;
  return media;
}

}  // namespace kirva::backup
