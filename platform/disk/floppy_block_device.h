// A BIOS floppy drive seen as a block device of numbered 512-byte sectors, as a DOS disk driver
// sees it: sector numbers from 0, three tries per transfer with a reset in between, BIOS
// statuses turned into FatStatus critical errors, and a media check that tells whether the
// medium changed since this device last looked (its own writes do not count).
#pragma once

#include <cstdint>

#include "platform/disk/fat_status.h"
#include "platform/disk/floppy_bios.h"

namespace kirva::disk {

class FloppyBlockDevice {
 public:
  FloppyBlockDevice(FloppyBios& bios, int drive) : bios_(bios), drive_(drive) {}

  int Drive() const { return drive_; }
  FloppyBios& Bios() { return bios_; }

  // kOk with `changed` set when the disk is another (or altered) since the last check.
  FatStatus MediaCheck(bool& changed);
  // kOk when the disk may be written, kWriteProtected or kNotReady otherwise.
  FatStatus CheckWritable() { return FromBios(bios_.CheckWritable(drive_), true); }
  // Address sectors with this many sectors a track and heads (from the volume's boot sector).
  void SetLayout(int sectorsPerTrack, int heads);

  FatStatus Read(uint32_t sector, uint32_t count, uint8_t* data);
  FatStatus Write(uint32_t sector, uint32_t count, const uint8_t* data);

  static FatStatus FromBios(uint8_t status, bool writing);

 private:
  FatStatus Transfer(uint32_t sector, uint32_t count, uint8_t* in, const uint8_t* out);

  FloppyBios& bios_;
  int drive_;
  int sectorsPerTrack_ = 9;
  int heads_ = 2;
  bool seen_ = false;
  uint64_t changeCount_ = 0;
};

}  // namespace kirva::disk
