/*
 * Asks a drive's backend for free space and drive data, by letter through detail::OnDrive or by
 * directory through detail::OnPath. DiskFree and DiskFreeAt take the full answer and narrow it to
 * a 32-bit count.
 */
#include "platform/dos/dos_drives.h"

#include <algorithm>

#include "platform/dos/dos_state.h"

namespace dos {

DosResult<DiskSpace> GetDiskSpace(char drive) {
  return detail::OnDrive(drive, [](const detail::Resolved& r) { return r.backend->FreeSpace(); });
}

namespace {

DosResult<int32_t> AsLong(const DosResult<DiskSpace>& space) {
  if (!space.ok()) return Fail<int32_t>(space.error);
  // Limited while still 64 bits wide: 3,000,000,000 free bytes become 2,147,483,647, where a plain
  // cast would give a negative number.
  return DosResult<int32_t>{int32_t(std::min<uint64_t>(space.value.free_bytes, 0x7FFFFFFF)), kOk};
}

}  // namespace

DosResult<int32_t> DiskFree(char drive) { return AsLong(GetDiskSpace(drive)); }

DosResult<DiskSpace> GetDiskSpaceAt(std::string_view path) {
  return detail::OnPath(path, false, [](const detail::Resolved& r) { return r.backend->FreeSpaceAt(r.path); });
}

DosResult<int32_t> DiskFreeAt(std::string_view path) { return AsLong(GetDiskSpaceAt(path)); }

DosResult<DriveData> GetDriveData(char drive) {
  return detail::OnDrive(drive, [](const detail::Resolved& r) {
    // Drive numbers count from 0 for A:, so C: is 2.
    auto data = r.backend->GetDriveData();
    // A substituted drive reports the drive it stands for.
    if (data.ok()) data.value.drive_number = uint8_t(r.served - 'A');
    return data;
  });
}

}  // namespace dos
