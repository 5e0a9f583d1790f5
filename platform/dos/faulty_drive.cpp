/*
 * Stands in front of a real backend: a guarded call first checks the shared fault state and
 * returns the fault's error without touching the inner object. FaultyDrive wraps the files it
 * opens or creates in a FaultyFile holding the same state, so drive and files follow one set of
 * faults and one written count. The file tracks its own position, because bad_byte is a file
 * offset while reads and writes give only a length. Writes spend the budget, and free-space
 * queries show what is left.
 */
#include "platform/dos/faulty_drive.h"

#include <algorithm>
#include <utility>

namespace dos {

namespace {

DosError AccessFaultOf(const DriveFaults& f) {
  if (f.not_ready) return kDriveNotReady;
  if (f.unformatted) return kGeneralFailure;
  return kOk;
}

// Access faults come first, so a drive both not ready and write protected answers a change with
// kDriveNotReady.
DosError ChangeFaultOf(const DriveFaults& f) {
  const DosError e = AccessFaultOf(f);
  if (e != kOk) return e;
  return f.write_protected ? kWriteProtected : kOk;
}

class FaultyFile : public BackendFile {
 public:
  FaultyFile(std::unique_ptr<BackendFile> inner, std::shared_ptr<FaultState> state)
      : inner_(std::move(inner)), state_(std::move(state)) {}

  DosResult<uint32_t> Read(std::span<uint8_t> data) override {
    if (const DosError e = AccessFaultOf(state_->faults); e != kOk) return Fail<uint32_t>(e);
    if (CoversBadByte(data.size())) return Fail<uint32_t>(kCrcError);
    const auto r = inner_->Read(data);
    if (r.value > 0) position_ += r.value;
    return r;
  }

  DosResult<uint32_t> Write(std::span<const uint8_t> data) override {
    if (const DosError e = ChangeFaultOf(state_->faults); e != kOk) return Fail<uint32_t>(e);
    // Tested against the whole request before the budget cuts it, so kCrcError wins over kDiskFull
    // and nothing is written.
    if (CoversBadByte(data.size())) return Fail<uint32_t>(kCrcError);
    size_t allowed = data.size();
    bool fills = false;
    if (state_->faults.full_after_bytes) {
      // The min keeps the unsigned subtraction from wrapping if written exceeds the budget. With a
      // budget of 100 and 80 written, left is 20: a 50-byte write passes on 20 bytes and, if they
      // are stored, returns 20 with kDiskFull, while a 20-byte write fits and succeeds.
      const uint64_t left = *state_->faults.full_after_bytes - std::min(state_->written, *state_->faults.full_after_bytes);
      if (left < allowed) {
        allowed = size_t(left);
        fills = true;
      }
    }
    auto r = inner_->Write(data.first(allowed));
    // Counts what the inner file reports as written, not what was asked for, so a partial write
    // moves budget and position by the same amount.
    state_->written += r.value;
    position_ += r.value;
    // An error from the inner file is kept; kDiskFull is set only on a write that otherwise
    // succeeded.
    if (r.ok() && fills) r.error = kDiskFull;
    return r;
  }

  // Faults are not checked here, but position_ must follow each successful seek or CoversBadByte
  // would test the wrong range.
  DosResult<uint32_t> Seek(int64_t offset, SeekOrigin origin) override {
    const auto r = inner_->Seek(offset, origin);
    if (r.ok()) position_ = r.value;
    return r;
  }

  DosError Truncate() override {
    if (const DosError e = ChangeFaultOf(state_->faults); e != kOk) return e;
    return inner_->Truncate();
  }
  DosError Commit() override {
    if (const DosError e = ChangeFaultOf(state_->faults); e != kOk) return e;
    return inner_->Commit();
  }
  DosResult<kirva::DosDateTime> GetDateTime() override { return inner_->GetDateTime(); }
  DosError SetDateTime(kirva::DosDateTime stamp) override {
    if (const DosError e = ChangeFaultOf(state_->faults); e != kOk) return e;
    return inner_->SetDateTime(stamp);
  }
  // Passed on whatever the faults are, so a file on a failing drive still reaches its inner Close.
  DosError Close() override { return inner_->Close(); }

 private:
  // The range is half open: from position 100 a 50-byte call covers 120 (20 < 50) but not 150 (50
  // is not below 50). Comparing with position_ first keeps the subtraction from wrapping, and a
  // zero-length call covers nothing.
  bool CoversBadByte(size_t count) const {
    const auto& bad = state_->faults.bad_byte;
    return bad && count > 0 && *bad >= position_ && *bad - position_ < count;
  }

  std::unique_ptr<BackendFile> inner_;
  std::shared_ptr<FaultState> state_;
  uint32_t position_ = 0;
};

// A file the inner drive opened or made, put behind the drive's faults.
DosResult<std::unique_ptr<BackendFile>> Wrapped(DosResult<std::unique_ptr<BackendFile>> r,
                                                const std::shared_ptr<FaultState>& state) {
  if (!r.ok()) return r;
  return DosResult<std::unique_ptr<BackendFile>>{std::make_unique<FaultyFile>(std::move(r.value), state), kOk};
}

}  // namespace

FaultyDrive::FaultyDrive(std::shared_ptr<DriveBackend> inner, std::shared_ptr<FaultState> state)
    : inner_(std::move(inner)), state_(std::move(state)) {}

DosError FaultyDrive::AccessFault() const { return AccessFaultOf(state_->faults); }
DosError FaultyDrive::ChangeFault() const { return ChangeFaultOf(state_->faults); }

DosResult<std::unique_ptr<BackendFile>> FaultyDrive::Open(const DosPath& path, uint8_t mode) {
  // Only access faults are checked, so a write-protected drive does not refuse the open here,
  // whatever the mode; the fault shows at the first Write.
  if (const DosError e = AccessFault(); e != kOk) return Fail<std::unique_ptr<BackendFile>>(e);
  return Wrapped(inner_->Open(path, mode), state_);
}

DosResult<std::unique_ptr<BackendFile>> FaultyDrive::Create(const DosPath& path, uint8_t attributes) {
  if (const DosError e = ChangeFault(); e != kOk) return Fail<std::unique_ptr<BackendFile>>(e);
  return Wrapped(inner_->Create(path, attributes), state_);
}

DosResult<std::unique_ptr<BackendFile>> FaultyDrive::CreateNew(const DosPath& path, uint8_t attributes) {
  if (const DosError e = ChangeFault(); e != kOk) return Fail<std::unique_ptr<BackendFile>>(e);
  return Wrapped(inner_->CreateNew(path, attributes), state_);
}

DosError FaultyDrive::CopyAccess(const DosPath& from, const DosPath& to) {
  if (const DosError e = ChangeFault(); e != kOk) return e;
  return inner_->CopyAccess(from, to);
}

DosError FaultyDrive::Delete(const DosPath& path) {
  if (const DosError e = ChangeFault(); e != kOk) return e;
  return inner_->Delete(path);
}
DosError FaultyDrive::Rename(const DosPath& from, const DosPath& to) {
  if (const DosError e = ChangeFault(); e != kOk) return e;
  return inner_->Rename(from, to);
}
DosError FaultyDrive::Replace(const DosPath& from, const DosPath& to) {
  if (const DosError e = ChangeFault(); e != kOk) return e;
  return inner_->Replace(from, to);
}
DosError FaultyDrive::Link(const DosPath& from, const DosPath& to) {
  if (const DosError e = ChangeFault(); e != kOk) return e;
  return inner_->Link(from, to);
}
DosError FaultyDrive::MakeDirectory(const DosPath& path) {
  if (const DosError e = ChangeFault(); e != kOk) return e;
  return inner_->MakeDirectory(path);
}
DosError FaultyDrive::RemoveDirectory(const DosPath& path) {
  if (const DosError e = ChangeFault(); e != kOk) return e;
  return inner_->RemoveDirectory(path);
}
DosResult<uint8_t> FaultyDrive::GetAttributes(const DosPath& path) {
  if (const DosError e = AccessFault(); e != kOk) return Fail<uint8_t>(e);
  return inner_->GetAttributes(path);
}
DosError FaultyDrive::SetAttributes(const DosPath& path, uint8_t attributes) {
  if (const DosError e = ChangeFault(); e != kOk) return e;
  return inner_->SetAttributes(path, attributes);
}
DosResult<std::vector<DirEntry>> FaultyDrive::List(const DosPath& directory) {
  if (const DosError e = AccessFault(); e != kOk) return Fail<std::vector<DirEntry>>(e);
  return inner_->List(directory);
}
// With a budget of 1000, 300 written and 5000 free on the inner drive, the result is 700. Taking
// the smaller value means a budget above the real free space does not inflate it; a failed query
// passes through unchanged.
DosResult<DiskSpace> FaultyDrive::WithFaults(DosResult<DiskSpace> space) const {
  if (space.ok() && state_->faults.full_after_bytes) {
    const uint64_t limit = *state_->faults.full_after_bytes;
    space.value.free_bytes = std::min(space.value.free_bytes, limit - std::min(state_->written, limit));
  }
  return space;
}
DosResult<DiskSpace> FaultyDrive::FreeSpace() {
  if (const DosError e = AccessFault(); e != kOk) return Fail<DiskSpace>(e);
  return WithFaults(inner_->FreeSpace());
}
DosResult<DiskSpace> FaultyDrive::FreeSpaceAt(const DosPath& directory) {
  if (const DosError e = AccessFault(); e != kOk) return Fail<DiskSpace>(e);
  return WithFaults(inner_->FreeSpaceAt(directory));
}
DosResult<DriveData> FaultyDrive::GetDriveData() {
  if (const DosError e = AccessFault(); e != kOk) return Fail<DriveData>(e);
  return inner_->GetDriveData();
}

}  // namespace dos
