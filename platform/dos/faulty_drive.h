// The backend that puts a drive's DriveFaults in front of its real backend (see drive_faults.h).
// The fault state is shared with the files opened through it, so changing the faults of a drive
// reaches files already open and a "disk full" budget is spent by all of them together.
#pragma once

#include <memory>

#include "platform/dos/drive_backend.h"
#include "platform/dos/drive_faults.h"

namespace dos {

struct FaultState {
  DriveFaults faults;
  uint64_t written = 0;  // bytes written since the faults were set
};

class FaultyDrive : public DriveBackend {
 public:
  FaultyDrive(std::shared_ptr<DriveBackend> inner, std::shared_ptr<FaultState> state);

  DosResult<std::unique_ptr<BackendFile>> Open(const DosPath& path, uint8_t mode) override;
  DosResult<std::unique_ptr<BackendFile>> Create(const DosPath& path, uint8_t attributes) override;
  DosResult<std::unique_ptr<BackendFile>> CreateNew(const DosPath& path, uint8_t attributes) override;
  DosError CopyAccess(const DosPath& from, const DosPath& to) override;
  DosError Delete(const DosPath& path) override;
  DosError Rename(const DosPath& from, const DosPath& to) override;
  DosError MakeDirectory(const DosPath& path) override;
  DosError RemoveDirectory(const DosPath& path) override;
  DosResult<uint8_t> GetAttributes(const DosPath& path) override;
  DosError SetAttributes(const DosPath& path, uint8_t attributes) override;
  DosResult<std::vector<DirEntry>> List(const DosPath& directory) override;
  DosResult<DiskSpace> FreeSpace() override;
  DosResult<DiskSpace> FreeSpaceAt(const DosPath& directory) override;
  DosResult<DriveData> GetDriveData() override;
  std::optional<std::string> HostPath(const DosPath& path) override { return inner_->HostPath(path); }
  DosError Replace(const DosPath& from, const DosPath& to) override;
  DosError Link(const DosPath& from, const DosPath& to) override;
  bool AcceptsNewEntries(const DosPath& directory) override { return inner_->AcceptsNewEntries(directory); }

 private:
  DosError AccessFault() const;  // not ready / unformatted
  DosError ChangeFault() const;  // the above, or write protected
  DosResult<DiskSpace> WithFaults(DosResult<DiskSpace> space) const;  // a "disk full" budget counts
  std::shared_ptr<DriveBackend> inner_;
  std::shared_ptr<FaultState> state_;
};

}  // namespace dos
