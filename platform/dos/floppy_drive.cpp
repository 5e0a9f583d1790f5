#include "platform/dos/floppy_drive.h"

#include <string>
#include <utility>

#include "platform/disk/fat_volume.h"
#include "platform/disk/floppy_bios.h"
#include "platform/disk/floppy_block_device.h"
#include "platform/dos/dos_clock.h"

namespace dos {
namespace {

using kirva::DosDateTime;
using kirva::disk::FatStatus;
using kirva::disk::FatVolume;

constexpr DosError kInvalidDiskChange = 165;  // DOS extended error 34, shown as 34 + 131
constexpr DosError kFileExists = 80;

// Critical errors are moved as a block and must be tested before the switch, where they would end
// as kGeneralFailure: status 19 becomes kCriticalBase itself, status 21 becomes kCriticalBase + 2.
// A status with no case of its own also reads as kGeneralFailure.
DosError ToDos(FatStatus s) {
  const auto v = static_cast<uint16_t>(s);
  if (kirva::disk::IsCriticalError(s)) return static_cast<DosError>(kCriticalBase + (v - 19));
  switch (s) {
    case FatStatus::kOk: return kOk;
    case FatStatus::kFileNotFound: return kFileNotFound;
    case FatStatus::kPathNotFound: return kPathNotFound;
    case FatStatus::kAccessDenied: return kAccessDenied;
    case FatStatus::kInvalidHandle: return kInvalidHandle;
    case FatStatus::kInvalidAccess: return kInvalidAccess;
    case FatStatus::kNotSameDevice: return kNotSameDevice;
    case FatStatus::kNoMoreFiles: return kNoMoreFiles;
    case FatStatus::kInvalidDiskChange: return kInvalidDiskChange;
    case FatStatus::kFileExists: return kFileExists;
    default: return kGeneralFailure;
  }
}

std::string PathText(const DosPath& path) { return path.ToString(); }

kirva::disk::DriveType DriveTypeOf(DriveKind kind) {
  switch (kind) {
    case DriveKind::kFloppy360: return kirva::disk::DriveType::k360K;
    case DriveKind::kFloppy720: return kirva::disk::DriveType::k720K;
    case DriveKind::kFloppy1200: return kirva::disk::DriveType::k1200K;
    default: return kirva::disk::DriveType::k1440K;
  }
}

// The disk in one drive: the BIOS drive seen as a block device and the file system on it.
// The BIOS drive lasts as long as the backend and the files opened through it.
struct FloppyState {
  FloppyState(kirva::disk::FloppyBios& bios, int drive, uint64_t attachment)
      : attachment(attachment), device(bios, drive), volume(device) {
    volume.SetClock(FloppyStampNow);
  }
  // The body runs while device still exists, as members are destroyed after it. The number passed
  // is the one AttachDrive returned for this state, so the release names one attachment and not
  // merely the drive.
  ~FloppyState() { device.Bios().ReleaseDrive(device.Drive(), attachment); }
  // A copy would release the same attachment a second time.
  FloppyState(const FloppyState&) = delete;
  FloppyState& operator=(const FloppyState&) = delete;

  uint64_t attachment;
  // Has to stay declared before volume, which is built over it: members are initialised in the
  // order of declaration, whatever the constructor's list says.
  kirva::disk::FloppyBlockDevice device;
  FatVolume volume;
};

class FloppyFile : public BackendFile {
 public:
  FloppyFile(std::shared_ptr<FloppyState> state, int handle) : state_(std::move(state)), handle_(handle) {}
  ~FloppyFile() override { Close(); }

  DosResult<uint32_t> Read(std::span<uint8_t> data) override {
    uint32_t done = 0;
    const FatStatus s = state_->volume.Read(handle_, data.data(), static_cast<uint32_t>(data.size()), done);
    return DosResult<uint32_t>{done, ToDos(s)};
  }
  DosResult<uint32_t> Write(std::span<const uint8_t> data) override {
    if (data.empty()) return DosResult<uint32_t>{0, kOk};  // an empty write here never truncates
    uint32_t done = 0;
    const FatStatus s = state_->volume.Write(handle_, data.data(), static_cast<uint32_t>(data.size()), done);
    if (s != FatStatus::kOk) return DosResult<uint32_t>{done, ToDos(s)};
    // A short count without an error is taken as a full disk: 300 of 512 bytes gives the value 300
    // with kDiskFull.
    return DosResult<uint32_t>{done, done < data.size() ? kDiskFull : kOk};
  }
  DosResult<uint32_t> Seek(int64_t offset, SeekOrigin origin) override {
    uint32_t base = 0;
    FatStatus s = FatStatus::kOk;
    if (origin == SeekOrigin::kCurrent) s = state_->volume.GetPosition(handle_, base);
    if (origin == SeekOrigin::kEnd) s = state_->volume.GetSize(handle_, base);
    if (s != FatStatus::kOk) return Fail<uint32_t>(ToDos(s));
    // Added in 64 bits, so that a sum below zero or past 0xFFFFFFFF is seen before the cast to 32
    // bits. From the end of a 100-byte file an offset of -101 gives -1, which fails and leaves the
    // position alone.
    const int64_t target = int64_t{base} + offset;
    if (target < 0 || target > int64_t{0xFFFFFFFF}) return Fail<uint32_t>(kInvalidFunction);
    s = state_->volume.SetPosition(handle_, static_cast<uint32_t>(target));
    return DosResult<uint32_t>{static_cast<uint32_t>(target), ToDos(s)};
  }
  // A write of no bytes is the volume's request to cut the file at its position, which is why
  // Write turns empty spans away before they get there.
  DosError Truncate() override {
    uint32_t done = 0;
    return ToDos(state_->volume.Write(handle_, nullptr, 0, done));
  }
  DosError Commit() override {
    uint32_t position = 0;  // every change is on the disk already; this only checks the handle
    return ToDos(state_->volume.GetPosition(handle_, position));
  }
  DosResult<DosDateTime> GetDateTime() override {
    DosDateTime stamp;
    const FatStatus s = state_->volume.GetFileTime(handle_, stamp);
    return DosResult<DosDateTime>{stamp, ToDos(s)};
  }
  DosError SetDateTime(DosDateTime stamp) override { return ToDos(state_->volume.SetFileTime(handle_, stamp)); }
  // The handle is forgotten even if the volume reports an error, so the destructor's call after an
  // explicit Close does nothing and no handle is closed twice.
  DosError Close() override {
    if (handle_ < 0) return kOk;
    const FatStatus s = state_->volume.Close(handle_);
    handle_ = -1;
    return ToDos(s);
  }

 private:
  std::shared_ptr<FloppyState> state_;
  int handle_;
};

class FloppyDrive : public DriveBackend {
 public:
  FloppyDrive(std::shared_ptr<FloppyState> state, uint8_t driveNumber)
      : state_(std::move(state)), driveNumber_(driveNumber) {}

  DosResult<std::unique_ptr<BackendFile>> Open(const DosPath& path, uint8_t mode) override {
    int h = -1;
    const auto access = static_cast<kirva::disk::FileAccess>(mode & 0x07);
    const FatStatus s = state_->volume.Open(PathText(path), access, h);
    return Wrap(s, h);
  }
  DosResult<std::unique_ptr<BackendFile>> Create(const DosPath& path, uint8_t attributes) override {
    int h = -1;
    const FatStatus s = state_->volume.Create(PathText(path), attributes, h);
    return Wrap(s, h);
  }
  DosError Delete(const DosPath& path) override { return ToDos(state_->volume.Delete(PathText(path))); }
  DosError Rename(const DosPath& from, const DosPath& to) override {
    return ToDos(state_->volume.Rename(PathText(from), PathText(to)));
  }
  DosError MakeDirectory(const DosPath& path) override { return ToDos(state_->volume.MakeDirectory(PathText(path))); }
  DosError RemoveDirectory(const DosPath& path) override {
    return ToDos(state_->volume.RemoveDirectory(PathText(path)));
  }
  DosResult<uint8_t> GetAttributes(const DosPath& path) override {
    // The root has no directory entry to ask, so Check only finds out whether the disk can be
    // used.
    if (path.is_root()) {
      const FatStatus s = state_->volume.Check();
      return DosResult<uint8_t>{kAttrDirectory, ToDos(s)};
    }
    uint8_t attributes = 0;
    const FatStatus s = state_->volume.GetAttributes(PathText(path), attributes);
    return DosResult<uint8_t>{attributes, ToDos(s)};
  }
  DosError SetAttributes(const DosPath& path, uint8_t attributes) override {
    return ToDos(state_->volume.SetAttributes(PathText(path), attributes));
  }
  DosResult<std::vector<DirEntry>> List(const DosPath& directory) override {
    std::vector<DirEntry> entries;
    kirva::disk::FatSearch search;
    kirva::disk::FileInfo info;
    const std::string pattern = directory.is_root() ? "\\*.*" : PathText(directory) + "\\*.*";
    FatStatus s = state_->volume.FindFirst(pattern, kAttrAll, search, info);
    for (; s == FatStatus::kOk; s = state_->volume.FindNext(search, info)) {
      entries.push_back(DirEntry{info.name, info.attributes, DosDateTime{info.date, info.time}, info.size});
    }
    // kNoMoreFiles is the normal end, also when it comes at once, which gives an empty list with
    // kOk. Another status throws away the entries read so far, so a caller never takes half a
    // directory for the whole.
    if (s != FatStatus::kNoMoreFiles) return Fail<std::vector<DirEntry>>(ToDos(s));
    return DosResult<std::vector<DirEntry>>{std::move(entries), kOk};
  }
  DosResult<DiskSpace> FreeSpace() override {
    kirva::disk::FreeSpace f;
    const FatStatus s = state_->volume.GetFreeSpace(f);
    if (s != FatStatus::kOk) return Fail<DiskSpace>(ToDos(s));
    // Widened to 64 bits before multiplying. A 1.44 MB disk with 2847 clusters of 512 bytes totals
    // 1457664 bytes.
    const uint64_t cluster = uint64_t{f.sectorsPerCluster} * f.bytesPerSector;
    return DosResult<DiskSpace>{DiskSpace{f.freeClusters * cluster, f.totalClusters * cluster, f.bytesPerSector,
                                          f.sectorsPerCluster},
                                kOk};
  }
  DosResult<DriveData> GetDriveData() override {
    kirva::disk::BootParameters p;
    const FatStatus s = state_->volume.GetParameters(p);
    if (s != FatStatus::kOk) return Fail<DriveData>(ToDos(s));
    DriveData d;
    d.drive_number = driveNumber_;
    d.fat_count = p.fatCount;
    d.media_descriptor = p.mediaDescriptor;
    d.sectors_per_fat = p.sectorsPerFat;
    d.highest_cluster = p.HighestCluster();
    return DosResult<DriveData>{d, kOk};
  }

 private:
  // On success the new FloppyFile takes over the handle and closes it; it also gets a share of
  // state_, which keeps the volume alive for it. On failure the handle is not looked at.
  DosResult<std::unique_ptr<BackendFile>> Wrap(FatStatus s, int handle) {
    if (s != FatStatus::kOk) return Fail<std::unique_ptr<BackendFile>>(ToDos(s));
    return DosResult<std::unique_ptr<BackendFile>>{std::make_unique<FloppyFile>(state_, handle), kOk};
  }

  std::shared_ptr<FloppyState> state_;
  uint8_t driveNumber_;
};

}  // namespace

std::shared_ptr<DriveBackend> MakeFloppyDrive(const DriveAssignment& assignment) {
  // 'A' gives 0 and 'C' gives 2; a lower-case 'a' gives 32 and is refused as out of range.
  const int drive = assignment.letter - 'A';
  if (!IsFloppyKind(assignment.kind) || drive < 0 || drive >= kirva::disk::FloppyBios::kMaxDrives) return nullptr;
  kirva::disk::FloppyBios& bios = kirva::disk::TheFloppyBios();
  const uint64_t attachment = bios.AttachDrive(drive, DriveTypeOf(assignment.kind), assignment.path);
  return std::make_shared<FloppyDrive>(std::make_shared<FloppyState>(bios, drive, attachment),
                                       static_cast<uint8_t>(drive));
}

DosDateTime FloppyStampNow() {
  const ClockReading now = ReadClock();
  // 0x0021 is 1 January 1980 (year 0, month 1, day 1), the first date a packed stamp can hold; it
  // stands in when the clock's date cannot be packed, and midnight when the time cannot.
  return DosDateTime{kirva::PackDosDate(now.date).value_or(0x0021), kirva::PackDosTime(now.time).value_or(0)};
}

void InstallFloppyDrives() { SetFloppyBackendFactory(MakeFloppyDrive); }

}  // namespace dos
