/*
 * Decodes the parameter block and accepts it only if the numbers describe a usable FAT12 floppy,
 * so that the layout methods can be used on the result without dividing by zero or wrapping.
 */
#include "platform/disk/boot_parameters.h"

#include "common/byte_fields.h"

namespace kirva::disk {

std::optional<BootParameters> ParseBootSector(std::span<const uint8_t> sector) {
  if (sector.size() < 512) return std::nullopt;
  BootParameters p;
  p.bytesPerSector = ReadU16(sector, 11).value_or(0);
  p.sectorsPerCluster = sector[13];
  p.reservedSectors = ReadU16(sector, 14).value_or(0);
  p.fatCount = sector[16];
  p.rootEntries = ReadU16(sector, 17).value_or(0);
  p.totalSectors = ReadU16(sector, 19).value_or(0);
  if (p.totalSectors == 0) p.totalSectors = ReadU32(sector, 32).value_or(0);
  p.mediaDescriptor = sector[21];
  p.sectorsPerFat = ReadU16(sector, 22).value_or(0);
  p.sectorsPerTrack = ReadU16(sector, 24).value_or(0);
  p.heads = ReadU16(sector, 26).value_or(0);

  const uint8_t spc = p.sectorsPerCluster;
  // spc & (spc - 1) is zero only for a power of two: 4 & 3 is 0, but 6 & 5 is 4. Root entries come
  // in sixteens because a 512-byte sector holds 16 entries of 32 bytes.
  if (p.bytesPerSector != 512 || spc == 0 || (spc & (spc - 1)) != 0 || p.reservedSectors == 0 ||
      p.fatCount == 0 || p.fatCount > 2 || p.rootEntries == 0 || p.rootEntries % 16 != 0 ||
      p.mediaDescriptor < 0xF0 || p.sectorsPerFat == 0 || p.sectorsPerTrack == 0 ||
      p.sectorsPerTrack > 63 || p.heads == 0 || p.heads > 2) {
    return std::nullopt;
  }
  // Must precede ClusterCount, whose unsigned subtraction would wrap if the data area began past
  // the end.
  if (p.totalSectors <= p.FirstDataSector() || p.totalSectors > 65535) return std::nullopt;
  const uint32_t clusters = p.ClusterCount();
  // A FAT12 volume has fewer than 4085 clusters and a FAT big enough to hold them all.
  if (clusters == 0 || clusters >= 4085) return std::nullopt;
  // Entries take 12 bits, and two precede cluster 2: 2847 clusters need (2849 * 3 + 1) / 2 = 4274
  // bytes, which fit in 9 sectors.
  if (((clusters + 2) * 3 + 1) / 2 > uint32_t{p.sectorsPerFat} * 512) return std::nullopt;
  return p;
}

}  // namespace kirva::disk
