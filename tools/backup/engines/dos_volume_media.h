// The volume files of a backup set on the DOS layer: the program's VolumeMedia. A write that
// fills the disk comes back as the count written without an error, so the set moves on to the
// next volume; every other DOS error is passed through.
#pragma once

#include "tools/backup/set_format/volume_media.h"

namespace kirva {

class DosVolumeMedia : public VolumeMedia {
 public:
  bool FileExists(const std::string& path) override;
  uint16_t GetAttributes(const std::string& path, uint8_t& attributes) override;
  uint16_t SetAttributes(const std::string& path, uint8_t attributes) override;
  uint16_t Open(const std::string& path, VolumeOpenMode mode,
                std::unique_ptr<VolumeFile>& file) override;
};

}  // namespace kirva
