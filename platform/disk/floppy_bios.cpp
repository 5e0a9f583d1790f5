/*
 * Plays the floppy disk services of a PC BIOS on image files, one for each attached drive. Reads,
 * writes and verifies meet in Transfer, which like FormatTrack first calls Prepare to probe the
 * image, notice a changed disk and settle its geometry. After writing, both raise the drive's
 * change count and take the image's identity anew, so that a caller watching ChangeCount sees the
 * write while Prepare does not mistake it for another disk. Most results are BIOS status codes,
 * and a drive number with nothing attached is answered without touching an image.
 */
#include "platform/disk/floppy_bios.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/disk/boot_parameters.h"

namespace kirva::disk {

// The state of one attached drive. The format medium and the injected errors belong to the drive,
// not to the disk: Prepare leaves them alone when the medium changes, and they go when the drive
// is replaced or detached.
struct FloppyBios::Drive {
  Drive(DriveType t, std::string path) : type(t), changeLine(t != DriveType::k360K), image(std::move(path)) {}

  DriveType type;
  bool changeLine;
  DiskImage image;
  bool known = false;                   // `identity` and `geometry` describe the medium
  DiskImage::Identity identity;
  FloppyGeometry geometry;
  // Rises when the medium appears, changes or vanishes and with each sector written or track
  // formatted here, so it is good for comparing, not for counting disks.
  uint64_t changes = 0;
  std::optional<std::pair<int, int>> formatMedium;  // (highest track, sectors per track), 18h
  std::set<std::tuple<int, int, int>> badSectors;
  std::map<std::tuple<int, int, int>, int> weakSectors;  // failures still to come
  uint8_t dasdType = 0;
  uint64_t attachment = 0;
};

namespace {

constexpr std::array<uint8_t, FloppyBios::kParameterTableBytes> kDefaultParameterTable{
    0xDF, 0x02, 0x25, 0x02, 0x12, 0x1B, 0xFF, 0x6C, 0xF6, 0x0F, 0x08};

// How an image that this BIOS did not format is addressed: by its size when that is a standard
// medium's, else by the parameter block of its boot sector, else as the drive's own medium.
FloppyGeometry DetectGeometry(DiskImage& image, DriveType type) {
  // A standard size wins even over a boot sector that says otherwise.
  if (auto g = GeometryForImageSize(image.Size())) return *g;
  std::vector<uint8_t> boot(kSectorBytes);
  if (image.ReadAt(0, boot.data(), boot.size()) == kSectorBytes) {
    if (auto p = ParseBootSector(boot)) {
      const int perCylinder = p->sectorsPerTrack * p->heads;
      // Only whole cylinders are accepted: 1440 sectors at 9 a track and 2 heads give 1440 / 18 =
      // 80. With a remainder the drive's own medium is used instead.
      if (p->totalSectors % perCylinder == 0) {
        return FloppyGeometry{static_cast<int>(p->totalSectors / perCylinder), p->heads, p->sectorsPerTrack};
      }
    }
  }
  return NativeGeometry(type);
}

}  // namespace

FloppyBios::FloppyBios() : parameterTable_(kDefaultParameterTable) {}
FloppyBios::~FloppyBios() = default;

FloppyBios& TheFloppyBios() {
  static FloppyBios bios;
  return bios;
}

// Replacing a drive continues its change count one higher, so a watcher notices the replacement.
// The number returned identifies this attachment for ReleaseDrive; 0 means the drive number was
// out of range.
uint64_t FloppyBios::AttachDrive(int drive, DriveType type, std::string imagePath) {
  if (drive < 0 || drive >= kMaxDrives) return 0;
  const uint64_t changes = drives_[drive] ? drives_[drive]->changes + 1 : 0;
  drives_[drive] = std::make_unique<Drive>(type, std::move(imagePath));
  drives_[drive]->changes = changes;
  drives_[drive]->attachment = ++attachments_;
  return attachments_;
}

void FloppyBios::DetachDrive(int drive) {
  if (drive >= 0 && drive < kMaxDrives) drives_[drive].reset();
}

// Detaches only if the drive is still the one this attachment number was given for, so a late
// release cannot remove a drive that someone else has attached since.
void FloppyBios::ReleaseDrive(int drive, uint64_t attachment) {
  if (Drive* d = Find(drive); d && d->attachment == attachment) DetachDrive(drive);
}

// Gives null both for a number out of range and for an empty place. The pointer is good until the
// drive is attached again or detached.
FloppyBios::Drive* FloppyBios::Find(int drive) const {
  if (drive < 0 || drive >= kMaxDrives) return nullptr;
  return drives_[drive].get();
}

bool FloppyBios::HasDrive(int drive) const { return Find(drive) != nullptr; }

std::optional<DriveType> FloppyBios::TypeOf(int drive) const {
  if (Drive* d = Find(drive)) return d->type;
  return std::nullopt;
}

std::string FloppyBios::ImagePath(int drive) const {
  if (Drive* d = Find(drive)) return d->image.Path();
  return {};
}

// Alters only what GetDiskType answers; Prepare notices a changed disk with or without the change
// line.
void FloppyBios::SetChangeLine(int drive, bool present) {
  if (Drive* d = Find(drive)) d->changeLine = present;
}

// Brings the drive's view of the medium up to date and must run before geometry is used. The
// refresh comes before the write-protect check, so a new disk is noted even when the call then
// fails.
uint8_t FloppyBios::Prepare(Drive& d, bool forWriting) {
  const DiskImage::State state = d.image.Probe();
  if (state == DiskImage::State::kMissing) {
    // Clearing `known` makes a removal count once, however often the empty drive is asked, and
    // forces a fresh detection when an image returns.
    if (d.known) ++d.changes;
    d.known = false;
    return BiosStatus::kTimeout;
  }
  if (!d.known || !(d.image.CurrentIdentity() == d.identity)) {
    ++d.changes;
    // Detected only for a changed medium, so the geometry FormatTrack sets stays in force until
    // the image's identity differs.
    d.geometry = DetectGeometry(d.image, d.type);
    d.identity = d.image.CurrentIdentity();
    d.known = true;
  }
  if (forWriting && state == DiskImage::State::kReadOnly) return BiosStatus::kWriteProtected;
  return BiosStatus::kOk;
}

uint8_t FloppyBios::Reset(int drive) {
  return Find(drive) ? BiosStatus::kOk : BiosStatus::kBadCommand;
}

// Works sector by sector, so those before a failing one stay transferred. Track and head never
// advance: two sectors from sector 18 of an 18-sector track transfer the first and then return
// kSectorNotFound. With `in` null a read becomes a verify.
uint8_t FloppyBios::Transfer(int drive, int track, int head, int sector, int count, uint8_t* in,
                             const uint8_t* out, bool writing) {
  Drive* d = Find(drive);
  if (!d || count <= 0) return BiosStatus::kBadCommand;
  if (uint8_t st = Prepare(*d, writing); st != BiosStatus::kOk) return st;
  const FloppyGeometry& g = d->geometry;
  for (int i = 0; i < count; ++i) {
    const int s = sector + i;
    if (!g.Contains(track, head, s)) return BiosStatus::kSectorNotFound;
    const int64_t offset = int64_t{g.SectorIndex(track, head, s)} * kSectorBytes;
    // The image can be shorter than its geometry, for instance an empty file addressed as the
    // drive's own medium.
    if (offset + kSectorBytes > d->image.Size()) return BiosStatus::kSectorNotFound;
    bool bad = d->badSectors.count({track, head, s}) != 0;
    if (auto weak = d->weakSectors.find({track, head, s}); weak != d->weakSectors.end() && weak->second > 0) {
      // Any attempt uses up one failure, a verify or a write as well as a read; once the count is
      // down to 0 the sector works.
      --weak->second;
      bad = true;
    }
    if (writing) {
      if (bad) return BiosStatus::kSectorNotFound;
      const bool ok = d->image.WriteAt(offset, out + int64_t{i} * kSectorBytes, kSectorBytes);
      // Counted even when the write failed, since part of the sector may have reached the image.
      ++d->changes;
      d->identity = d->image.CurrentIdentity();
      if (!ok) return BiosStatus::kControllerFailed;
    } else {
      if (bad) return BiosStatus::kCrcError;
      // A verify reads nothing from the image; it checks only the bounds and the injected errors.
      if (in && d->image.ReadAt(offset, in + int64_t{i} * kSectorBytes, kSectorBytes) != kSectorBytes) {
        return BiosStatus::kControllerFailed;
      }
    }
  }
  return BiosStatus::kOk;
}

uint8_t FloppyBios::ReadSectors(int drive, int track, int head, int sector, int count, uint8_t* data) {
  // A null buffer must be refused here because Transfer would take it for a verify and report
  // success.
  if (!data) return BiosStatus::kBadCommand;
  return Transfer(drive, track, head, sector, count, data, nullptr, false);
}

uint8_t FloppyBios::WriteSectors(int drive, int track, int head, int sector, int count,
                                 const uint8_t* data) {
  if (!data) return BiosStatus::kBadCommand;
  return Transfer(drive, track, head, sector, count, nullptr, data, true);
}

uint8_t FloppyBios::VerifySectors(int drive, int track, int head, int sector, int count) {
  return Transfer(drive, track, head, sector, count, nullptr, nullptr, false);
}

// Checks the whole request before the first change to the image, so a refused call leaves the disk
// as it was. The address fields are only checked; the sectors always lie in the image in numerical
// order.
uint8_t FloppyBios::FormatTrack(int drive, int track, int head, std::span<const AddressField> fields) {
  Drive* d = Find(drive);
  if (!d) return BiosStatus::kBadCommand;
  if (uint8_t st = Prepare(*d, true); st != BiosStatus::kOk) return st;
  // Sectors per track come from the parameter table, not from the number of fields passed; extra
  // fields are ignored.
  const int sectors = parameterTable_[4];
  if (sectors <= 0 || static_cast<int>(fields.size()) < sectors) return BiosStatus::kBadCommand;

  // The medium being formatted: as set by function 18h, else what the drive makes of this
  // many sectors a track (a 1.2 MB drive formats 9-sector tracks as a 40-track disk).
  int cylinders = NativeGeometry(d->type).cylinders;
  // The setting from function 18h counts only while its sector count agrees with the table;
  // highest track 79 then means 80 cylinders.
  if (d->formatMedium && d->formatMedium->second == sectors) {
    cylinders = d->formatMedium->first + 1;
  } else if (d->type == DriveType::k1200K && sectors == 9) {
    cylinders = 40;
  }
  const FloppyGeometry g{cylinders, 2, sectors};
  if (!g.Contains(track, head, 1)) return BiosStatus::kSectorNotFound;
  std::vector<bool> seen(sectors + 1, false);
  for (int i = 0; i < sectors; ++i) {
    const AddressField& f = fields[i];
    // Fields may come in any order, as with interleave, but each number from 1 to `sectors` must
    // occur exactly once.
    if (f.track != track || f.head != head || f.sector < 1 || f.sector > sectors || f.sizeCode != 2 ||
        seen[f.sector]) {
      return BiosStatus::kBadCommand;
    }
    seen[f.sector] = true;
  }

  // A disk formatted anew from its first track takes exactly the medium's size.
  const bool restart = (track == 0 && head == 0) || !(g == d->geometry);
  bool ok = true;
  // Starting over may also shrink the image: a 1474560-byte one formatted as 720 KB drops to
  // 737280 bytes. Later tracks of the same geometry only ever enlarge it, so tracks already
  // formatted are kept.
  if (restart && d->image.Size() != g.ImageBytes()) {
    ok = d->image.Resize(g.ImageBytes());
  } else if (d->image.Size() < g.ImageBytes()) {
    ok = d->image.Resize(g.ImageBytes());
  }
  d->geometry = g;
  const std::vector<uint8_t> filled(size_t{kSectorBytes} * sectors, parameterTable_[8]);
  if (ok) {
    ok = d->image.WriteAt(int64_t{g.SectorIndex(track, head, 1)} * kSectorBytes, filled.data(),
                          filled.size());
  }
  ++d->changes;
  // Without this the next Prepare would see a changed disk and replace the geometry just set by
  // one it detects.
  d->identity = d->image.CurrentIdentity();
  return ok ? BiosStatus::kOk : BiosStatus::kControllerFailed;
}

// Describes the drive by its type and its own medium, whatever disk is in it. The drive count
// covers the attached drives, not just this one.
DriveParameters FloppyBios::GetDriveParameters(int drive) {
  DriveParameters p;
  Drive* d = Find(drive);
  if (!d) return p;
  const FloppyGeometry g = NativeGeometry(d->type);
  p.status = BiosStatus::kOk;
  p.driveType = static_cast<uint8_t>(d->type);
  p.highestTrack = g.cylinders - 1;
  p.sectorsPerTrack = g.sectorsPerTrack;
  p.highestHead = g.heads - 1;
  p.driveCount = static_cast<int>(std::count_if(drives_.begin(), drives_.end(),
                                                [](const auto& x) { return x != nullptr; }));
  return p;
}

// A missing drive is not an error here: the status is kOk and the type 0. Type 1 is a drive
// without change line, 2 one with it.
DiskTypeAnswer FloppyBios::GetDiskType(int drive) {
  Drive* d = Find(drive);
  if (!d) return DiskTypeAnswer{BiosStatus::kOk, 0};
  return DiskTypeAnswer{BiosStatus::kOk, static_cast<uint8_t>(d->changeLine ? 2 : 1)};
}

uint8_t FloppyBios::SetDasdType(int drive, uint8_t dasdType) {
  Drive* d = Find(drive);
  if (!d) return BiosStatus::kBadCommand;
  // 1: 360 KB disk in a 360 KB drive; 2: 360 KB disk in a 1.2 MB drive; 3: 1.2 MB disk in a
  // 1.2 MB drive; 4: 720 KB disk in a 720 KB or 1.44 MB drive.
  bool fits = false;
  switch (dasdType) {
    case 1: fits = d->type == DriveType::k360K; break;
    case 2:
    case 3: fits = d->type == DriveType::k1200K; break;
    case 4: fits = d->type == DriveType::k720K || d->type == DriveType::k1440K; break;
    default: break;
  }
  if (!fits) return BiosStatus::kBadCommand;
  d->dasdType = dasdType;
  return BiosStatus::kOk;
}

// Only stores the medium for a later FormatTrack. The image is probed just to see that there is
// one, so a swap is not noted here.
uint8_t FloppyBios::SetMediaType(int drive, int highestTrack, int sectorsPerTrack) {
  Drive* d = Find(drive);
  if (!d) return BiosStatus::kBadCommand;
  if (d->image.Probe() == DiskImage::State::kMissing) return BiosStatus::kTimeout;
  if (!DriveTakesMedium(d->type, highestTrack, sectorsPerTrack)) return BiosStatus::kMediaTypeNotFound;
  d->formatMedium = std::make_pair(highestTrack, sectorsPerTrack);
  return BiosStatus::kOk;
}

uint8_t FloppyBios::CheckWritable(int drive) {
  Drive* d = Find(drive);
  return d ? Prepare(*d, true) : BiosStatus::kBadCommand;
}

std::optional<FloppyGeometry> FloppyBios::MediumGeometry(int drive) {
  Drive* d = Find(drive);
  if (!d || Prepare(*d, false) != BiosStatus::kOk) return std::nullopt;
  return d->geometry;
}

// Looks at the medium before answering, so a swap or removal since the last call is already in the
// number. The status is dropped because a missing disk shows in the count too.
uint64_t FloppyBios::ChangeCount(int drive) {
  Drive* d = Find(drive);
  if (!d) return 0;
  Prepare(*d, false);
  return d->changes;
}

void FloppyBios::InjectBadSector(int drive, int track, int head, int sector) {
  if (Drive* d = Find(drive)) d->badSectors.insert({track, head, sector});
}

// Sets the number of failures still to come and does not add to an earlier one; 0 makes the sector
// work again.
void FloppyBios::InjectWeakSector(int drive, int track, int head, int sector, int times) {
  if (Drive* d = Find(drive)) d->weakSectors[{track, head, sector}] = times;
}

void FloppyBios::ClearBadSectors(int drive) {
  if (Drive* d = Find(drive)) {
    d->badSectors.clear();
    d->weakSectors.clear();
  }
}

uint8_t FloppyBios::DasdType(int drive) const {
  const Drive* d = Find(drive);
  return d ? d->dasdType : 0;
}

}  // namespace kirva::disk
