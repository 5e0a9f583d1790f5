#include "platform/dos/dos_drives.h"

#include <algorithm>

#include "platform/dos/dos_state.h"

namespace dos {

DosResult<DiskSpace> GetDiskSpace(char drive) {
  return detail::OnDrive(drive, [](const detail::Resolved& r) { return r.backend->FreeSpace(); });
}

DosResult<int32_t> DiskFree(char drive) {
  const auto space = GetDiskSpace(drive);
  if (!space.ok()) return Fail<int32_t>(space.error);
  return DosResult<int32_t>{int32_t(std::min<uint64_t>(space.value.free_bytes, 0x7FFFFFFF)), kOk};
}

DosResult<DriveData> GetDriveData(char drive) {
  return detail::OnDrive(drive, [](const detail::Resolved& r) {
    auto data = r.backend->GetDriveData();
    // A substituted drive reports the drive it stands for.
    if (data.ok()) data.value.drive_number = uint8_t(r.served - 'A');
    return data;
  });
}

}  // namespace dos
