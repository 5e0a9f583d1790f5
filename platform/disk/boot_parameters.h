// The parameter block of a FAT12 boot sector and the layout of the volume derived from it.
//
// Boot sector: bytes per sector (word at 11), sectors per cluster (13), reserved sectors
// (word, 14), FAT copies (16), root directory entries (word, 17), total sectors (word, 19, or
// the long at 32 when that word is 0), media descriptor (21), sectors per FAT (word, 22),
// sectors per track (word, 24), heads (word, 26). Volume: reserved sectors, the FAT copies,
// the root directory, then the data area of clusters numbered from 2.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kirva::disk {

struct BootParameters {
  uint16_t bytesPerSector = 0;
  uint8_t sectorsPerCluster = 0;
  uint16_t reservedSectors = 0;
  uint8_t fatCount = 0;
  uint16_t rootEntries = 0;
  uint32_t totalSectors = 0;
  uint8_t mediaDescriptor = 0;
  uint16_t sectorsPerFat = 0;
  uint16_t sectorsPerTrack = 0;
  uint16_t heads = 0;

  uint32_t FirstFatSector() const { return reservedSectors; }
  uint32_t RootDirSector() const { return reservedSectors + uint32_t{fatCount} * sectorsPerFat; }
  uint32_t RootDirSectors() const { return (uint32_t{rootEntries} * 32 + bytesPerSector - 1) / bytesPerSector; }
  uint32_t FirstDataSector() const { return RootDirSector() + RootDirSectors(); }
  uint32_t ClusterCount() const { return (totalSectors - FirstDataSector()) / sectorsPerCluster; }
  uint16_t HighestCluster() const { return static_cast<uint16_t>(ClusterCount() + 1); }
  uint32_t ClusterBytes() const { return uint32_t{sectorsPerCluster} * bytesPerSector; }
  uint32_t ClusterSector(uint16_t cluster) const {
    return FirstDataSector() + uint32_t{cluster - 2u} * sectorsPerCluster;
  }
};

// A FAT12 volume's parameters, or nullopt when the sector holds no consistent FAT12 block
// with 512-byte sectors (an unformatted or foreign disk).
std::optional<BootParameters> ParseBootSector(std::span<const uint8_t> sector);

}  // namespace kirva::disk
