/*
 * Turns runs of numbered sectors into BIOS calls that stay within one track, retries failures and
 * translates the last status. Read and Write both go through Transfer, which addresses sectors by
 * the layout from SetLayout. Transfer and MediaCheck share the remembered change count, so that a
 * write made here is not reported later as a changed disk.
 */
#include "platform/disk/floppy_block_device.h"

#include <algorithm>

namespace kirva::disk {

FatStatus FloppyBlockDevice::FromBios(uint8_t status, bool writing) {
  switch (status) {
    case BiosStatus::kOk: return FatStatus::kOk;
    case BiosStatus::kWriteProtected: return FatStatus::kWriteProtected;
    case BiosStatus::kTimeout: return FatStatus::kNotReady;
    case BiosStatus::kCrcError: return FatStatus::kCrcError;
    case BiosStatus::kSeekFailed: return FatStatus::kSeekError;
    case BiosStatus::kMediaTypeNotFound: return FatStatus::kUnknownMedia;
    case BiosStatus::kSectorNotFound:
    case BiosStatus::kAddressMarkNotFound: return FatStatus::kSectorNotFound;
    case BiosStatus::kDiskChanged: return FatStatus::kInvalidDiskChange;
    // Only here does the direction matter: kBadCommand, for instance, becomes a write fault or a
    // general failure.
    default: return writing ? FatStatus::kWriteFault : FatStatus::kGeneralFailure;
  }
}

FatStatus FloppyBlockDevice::MediaCheck(bool& changed) {
  changed = false;
  if (!bios_.HasDrive(drive_)) return FatStatus::kNotReady;
  // Taken before the geometry is asked: a change between the two calls leaves the older count
  // stored and shows at the next check.
  const uint64_t count = bios_.ChangeCount(drive_);
  if (!bios_.MediumGeometry(drive_)) {
    // Makes the next disk found count as changed, whatever its count.
    seen_ = false;
    return FatStatus::kNotReady;
  }
  changed = !seen_ || count != changeCount_;
  seen_ = true;
  changeCount_ = count;
  return FatStatus::kOk;
}

// Values of zero or less leave the old layout in place, since Transfer divides by both.
void FloppyBlockDevice::SetLayout(int sectorsPerTrack, int heads) {
  if (sectorsPerTrack > 0 && heads > 0) {
    sectorsPerTrack_ = sectorsPerTrack;
    heads_ = heads;
  }
}

FatStatus FloppyBlockDevice::Read(uint32_t sector, uint32_t count, uint8_t* data) {
  return Transfer(sector, count, data, nullptr);
}

FatStatus FloppyBlockDevice::Write(uint32_t sector, uint32_t count, const uint8_t* data) {
  return Transfer(sector, count, nullptr, data);
}

// With 9 sectors and 2 heads, 5 sectors from 16 become two calls: track 0, head 1, sectors 8 to 9,
// then track 1, head 0, sectors 1 to 3. After an error the earlier runs stay transferred.
FatStatus FloppyBlockDevice::Transfer(uint32_t sector, uint32_t count, uint8_t* in, const uint8_t* out) {
  const bool writing = out != nullptr;
  while (count > 0) {
    const int track = static_cast<int>(sector / (uint32_t(sectorsPerTrack_) * heads_));
    const int head = static_cast<int>(sector / sectorsPerTrack_ % heads_);
    const int first = static_cast<int>(sector % sectorsPerTrack_) + 1;
    const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(sectorsPerTrack_ - first + 1));
    uint8_t status = BiosStatus::kOk;
    for (int attempt = 0; attempt < 3; ++attempt) {
      status = writing ? bios_.WriteSectors(drive_, track, head, first, static_cast<int>(n), out)
                       : bios_.ReadSectors(drive_, track, head, first, static_cast<int>(n), in);
      // A missing or protected disk will not improve with a retry; other errors get a reset and up
      // to three tries.
      if (status == BiosStatus::kOk || status == BiosStatus::kTimeout ||
          status == BiosStatus::kWriteProtected) {
        break;
      }
      bios_.Reset(drive_);
    }
    // Comes before the status check so that a failed write updates the count too.
    if (writing) changeCount_ = bios_.ChangeCount(drive_);
    if (status != BiosStatus::kOk) return FromBios(status, writing);
    sector += n;
    count -= n;
    if (in) in += size_t{n} * kSectorBytes;
    if (out) out += size_t{n} * kSectorBytes;
  }
  return FatStatus::kOk;
}

}  // namespace kirva::disk
