/*
 * Opens a candidate volume file, reads its 44-byte header and hands the open file to the caller
 * only when that header matches.
 */
#include "tools/backup/set_format/volume_check.h"

#include <array>

#include "tools/backup/set_format/backup_set_format.h"

namespace kirva {

bool CheckVolumeFile(VolumeMedia& media, const std::string& path, uint16_t number,
                     int32_t set_date, int32_t set_time, std::unique_ptr<VolumeFile>& opened) {
  opened.reset();
  if (!media.FileExists(path)) return false;
  std::unique_ptr<VolumeFile> file;
  if (media.Open(path, VolumeOpenMode::kReadOnly, file) != 0 || file == nullptr) return false;
  backup_format::BackupVolumeHeader header{};
  size_t got = 0;
  const uint16_t error = file->Read(header.data(), header.size(), got);
  // A short read carries no error, so the count is tested before the header is compared.
  if (error != 0 || got < header.size() ||
      !backup_format::VolumeHeaderMatches(header, number, set_date, set_time)) {
    file->Close();
    return false;
  }
  opened = std::move(file);
  return true;
}

}  // namespace kirva
