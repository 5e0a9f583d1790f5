// The volume files of the engines the program runs live on the DOS layer; this is the one
// media object they share (it holds no state of its own).
#pragma once

#include "tools/backup/set_format/volume_media.h"

namespace kirva::backup {

VolumeMedia& SharedDosVolumeMedia();

}  // namespace kirva::backup
