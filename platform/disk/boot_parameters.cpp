#include "platform/disk/boot_parameters.h"

#include "platform/disk/byte_order.h"

namespace kirva::disk {

std::optional<BootParameters> ParseBootSector(std::span<const uint8_t> sector) {
  if (sector.size() < 512) return std::nullopt;
  const uint8_t* s = sector.data();
  BootParameters p;
  p.bytesPerSector = GetLe16(s + 11);
  p.sectorsPerCluster = s[13];
  p.reservedSectors = GetLe16(s + 14);
  p.fatCount = s[16];
  p.rootEntries = GetLe16(s + 17);
  p.totalSectors = GetLe16(s + 19);
  if (p.totalSectors == 0) p.totalSectors = GetLe32(s + 32);
  p.mediaDescriptor = s[21];
  p.sectorsPerFat = GetLe16(s + 22);
  p.sectorsPerTrack = GetLe16(s + 24);
  p.heads = GetLe16(s + 26);

  const uint8_t spc = p.sectorsPerCluster;
  if (p.bytesPerSector != 512 || spc == 0 || (spc & (spc - 1)) != 0 || p.reservedSectors == 0 ||
      p.fatCount == 0 || p.fatCount > 2 || p.rootEntries == 0 || p.rootEntries % 16 != 0 ||
      p.mediaDescriptor < 0xF0 || p.sectorsPerFat == 0 || p.sectorsPerTrack == 0 ||
      p.sectorsPerTrack > 63 || p.heads == 0 || p.heads > 2) {
    return std::nullopt;
  }
  if (p.totalSectors <= p.FirstDataSector() || p.totalSectors > 65535) return std::nullopt;
  const uint32_t clusters = p.ClusterCount();
  // A FAT12 volume has fewer than 4085 clusters and a FAT big enough to hold them all.
  if (clusters == 0 || clusters >= 4085) return std::nullopt;
  if (((clusters + 2) * 3 + 1) / 2 > uint32_t{p.sectorsPerFat} * 512) return std::nullopt;
  return p;
}

}  // namespace kirva::disk
