/*
 * Holds the whole FAT in memory and works on its packed 12-bit entries. Load must come first, as
 * it sets the sizes and limits the other methods use. Set marks the touched sectors dirty, and
 * nothing reaches the disk until Flush writes them to each FAT copy.
 */
#include "platform/disk/fat_table.h"

#include "common/byte_fields.h"

namespace kirva::disk {

FatStatus FatTable::Load(FloppyBlockDevice& device, const BootParameters& params) {
  sectorsPerFat_ = params.sectorsPerFat;
  firstSector_ = params.FirstFatSector();
  copies_ = params.fatCount;
  highest_ = params.HighestCluster();
  hint_ = 2;
  bytes_.assign(size_t{sectorsPerFat_} * kSectorBytes, 0);
  dirty_.assign(sectorsPerFat_, false);
  FatStatus status = FatStatus::kGeneralFailure;
  // The first copy that can be read supplies the table; later copies are tried only after an
  // error.
  for (uint8_t copy = 0; copy < copies_; ++copy) {
    status = device.Read(firstSector_ + copy * sectorsPerFat_, sectorsPerFat_, bytes_.data());
    if (status == FatStatus::kOk) break;
  }
  return status;
}

FatStatus FatTable::Flush(FloppyBlockDevice& device) {
  FatStatus first = FatStatus::kOk;
  for (uint32_t i = 0; i < sectorsPerFat_; ++i) {
    if (!dirty_[i]) continue;
    for (uint8_t copy = 0; copy < copies_; ++copy) {
      FatStatus s = device.Write(firstSector_ + copy * sectorsPerFat_ + i, 1, bytes_.data() + size_t{i} * kSectorBytes);
      // The remaining copies and sectors are still written after an error, and the first error is
      // the one returned.
      if (s != FatStatus::kOk && first == FatStatus::kOk) first = s;
    }
    dirty_[i] = false;
  }
  return first;
}

uint16_t FatTable::Get(uint16_t cluster) const {
  // Two entries share three bytes. Cluster 4 starts at byte 6 and takes the low 12 bits of the
  // word there; cluster 5 starts at byte 7 and takes the high 12 bits.
  const size_t at = size_t{cluster} * 3 / 2;
  if (cluster > highest_ || at + 1 >= bytes_.size()) return kFatBad;
  const uint16_t word = ReadU16(bytes_, at).value_or(0);
  return (cluster & 1) ? static_cast<uint16_t>(word >> 4) : static_cast<uint16_t>(word & 0x0FFF);
}

void FatTable::Set(uint16_t cluster, uint16_t value) {
  const size_t at = size_t{cluster} * 3 / 2;
  if (cluster < 2 || cluster > highest_ || at + 1 >= bytes_.size()) return;
  uint16_t word = ReadU16(bytes_, at).value_or(0);
  if (cluster & 1) {
    // The low four bits belong to the preceding even cluster and must survive.
    word = static_cast<uint16_t>((word & 0x000F) | ((value & 0x0FFF) << 4));
  } else {
    word = static_cast<uint16_t>((word & 0xF000) | (value & 0x0FFF));
  }
  WriteU16(bytes_, at, word);
  dirty_[at / kSectorBytes] = true;
  // An entry can straddle two sectors: cluster 341 lies in bytes 511 and 512.
  dirty_[(at + 1) / kSectorBytes] = true;
  if (value == kFatFree && cluster < hint_) hint_ = cluster;
}

uint16_t FatTable::Next(uint16_t cluster) const {
  const uint16_t v = Get(cluster);
  return IsDataCluster(v) ? v : 0;
}

// Searches once round from the hint: with hint 50 and highest 100, cluster 100 is followed by 2.
// The cluster found is not reserved, so a second call returns it again until Set gives it a value.
uint16_t FatTable::FindFree() {
  // Also keeps the modulo below from dividing by zero when highest_ is 1.
  if (highest_ < 2) return 0;
  for (uint32_t i = 0; i <= uint32_t{highest_} - 2; ++i) {
    const auto c = static_cast<uint16_t>(2 + (hint_ - 2 + i) % (highest_ - 1));
    if (Get(c) == kFatFree) {
      hint_ = c;
      return c;
    }
  }
  return 0;
}

uint32_t FatTable::FreeCount() const {
  uint32_t n = 0;
  for (uint16_t c = 2; c <= highest_ && c >= 2; ++c) {
    if (Get(c) == kFatFree) ++n;
    if (c == 0xFFFF) break;
  }
  return n;
}

void FatTable::FreeChain(uint16_t cluster) {
  // A chain can be no longer than the volume has clusters; the bound stops on a looped chain.
  for (uint32_t steps = 0; IsDataCluster(cluster) && steps <= highest_; ++steps) {
    // The link has to be read before Set clears it, or the rest of the chain would be lost.
    const uint16_t next = Get(cluster);
    Set(cluster, kFatFree);
    if (!IsDataCluster(next)) break;
    cluster = next;
  }
}

}  // namespace kirva::disk
