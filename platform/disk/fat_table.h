// The 12-bit file allocation table of a mounted volume, held in memory.
//
// Entry values: 0 free, 2..FEFh the next cluster of a chain, FF7h bad, FF8h..FFFh end of chain.
// Changes mark the sectors they touch; Flush writes those sectors into every FAT copy, so that
// the copies on the disk agree after each file-system operation.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/disk/boot_parameters.h"
#include "platform/disk/fat_status.h"
#include "platform/disk/floppy_block_device.h"

namespace kirva::disk {

inline constexpr uint16_t kFatFree = 0x000;
inline constexpr uint16_t kFatBad = 0xFF7;
inline constexpr uint16_t kFatEndOfChain = 0xFFF;
inline bool IsEndOfChain(uint16_t v) { return v >= 0xFF8; }

class FatTable {
 public:
  // Reads the first copy that reads without error.
  FatStatus Load(FloppyBlockDevice& device, const BootParameters& params);
  FatStatus Flush(FloppyBlockDevice& device);

  uint16_t Get(uint16_t cluster) const;
  void Set(uint16_t cluster, uint16_t value);
  bool IsDataCluster(uint16_t cluster) const { return cluster >= 2 && cluster <= highest_; }
  // The cluster after `cluster` in its chain, or 0 when the chain ends there or is broken.
  uint16_t Next(uint16_t cluster) const;
  // A free cluster (searching on from the last one handed out), or 0 when the disk is full.
  uint16_t FindFree();
  uint32_t FreeCount() const;
  // Frees the chain starting at `cluster` (stops at anything that is not a chain link).
  void FreeChain(uint16_t cluster);

 private:
  std::vector<uint8_t> bytes_;
  std::vector<bool> dirty_;
  uint16_t highest_ = 0;
  uint16_t hint_ = 2;
  uint32_t firstSector_ = 0;
  uint32_t sectorsPerFat_ = 0;
  uint8_t copies_ = 0;
};

}  // namespace kirva::disk
