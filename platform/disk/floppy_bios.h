// The BIOS diskette services of the machine, over image files: one image per drive 0 to 7.
//
// Each call answers as the disk interrupt does: a status byte (0 = success, otherwise one of
// the BiosStatus codes). An attached drive whose image file is missing holds no disk (drive
// timeout), a read-only image is write-protected, and sectors beyond the end of a short image
// were never formatted. A format writes the tracks into the image and fixes its size to the
// medium's. Tests may mark sectors bad: they format, but fail reads, verifies and writes (weak ones
// only for a number of tries).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>

#include "platform/disk/disk_image.h"
#include "platform/disk/floppy_geometry.h"

namespace kirva::disk {

namespace BiosStatus {
inline constexpr uint8_t kOk = 0x00;
inline constexpr uint8_t kBadCommand = 0x01;
inline constexpr uint8_t kAddressMarkNotFound = 0x02;
inline constexpr uint8_t kWriteProtected = 0x03;
inline constexpr uint8_t kSectorNotFound = 0x04;
inline constexpr uint8_t kDiskChanged = 0x06;
inline constexpr uint8_t kMediaTypeNotFound = 0x0C;
inline constexpr uint8_t kCrcError = 0x10;
inline constexpr uint8_t kControllerFailed = 0x20;
inline constexpr uint8_t kSeekFailed = 0x40;
inline constexpr uint8_t kTimeout = 0x80;
}  // namespace BiosStatus

// One entry of the address-field buffer a track is formatted from.
struct AddressField {
  uint8_t track = 0;
  uint8_t head = 0;
  uint8_t sector = 0;
  uint8_t sizeCode = 2;  // 2 = 512 bytes
};

// Answer of function 08h.
struct DriveParameters {
  uint8_t status = BiosStatus::kBadCommand;
  uint8_t driveType = 0;
  int highestTrack = 0;
  int sectorsPerTrack = 0;
  int highestHead = 0;
  int driveCount = 0;
};

// Answer of function 15h: type 0 = no drive, 1 = diskette without change line, 2 = with one.
struct DiskTypeAnswer {
  uint8_t status = BiosStatus::kOk;
  uint8_t type = 0;
};

class FloppyBios {
 public:
  static constexpr int kMaxDrives = 8;
  static constexpr size_t kParameterTableBytes = 11;
  static constexpr uint8_t kModelByteAt = 0xFC;

  FloppyBios();
  ~FloppyBios();
  FloppyBios(const FloppyBios&) = delete;
  FloppyBios& operator=(const FloppyBios&) = delete;

  // Drives of the machine. A 360 KB drive has no change line unless told otherwise. Returns
  // a number for this attachment, which ReleaseDrive takes to detach the drive only while no
  // one has attached it anew.
  uint64_t AttachDrive(int drive, DriveType type, std::string imagePath);
  void DetachDrive(int drive);
  void ReleaseDrive(int drive, uint64_t attachment);
  bool HasDrive(int drive) const;
  std::optional<DriveType> TypeOf(int drive) const;
  std::string ImagePath(int drive) const;
  void SetChangeLine(int drive, bool present);

  uint8_t Reset(int drive);                                                   // 00h
  uint8_t ReadSectors(int drive, int track, int head, int sector, int count,
                      uint8_t* data);                                         // 02h
  uint8_t WriteSectors(int drive, int track, int head, int sector, int count,
                       const uint8_t* data);                                  // 03h
  uint8_t VerifySectors(int drive, int track, int head, int sector, int count);  // 04h
  // Formats as many sectors as byte 4 of the parameter table says, from `fields`.
  uint8_t FormatTrack(int drive, int track, int head, std::span<const AddressField> fields);  // 05h
  DriveParameters GetDriveParameters(int drive);                              // 08h
  DiskTypeAnswer GetDiskType(int drive);                                      // 15h
  uint8_t SetDasdType(int drive, uint8_t dasdType);                           // 17h
  uint8_t SetMediaType(int drive, int highestTrack, int sectorsPerTrack);     // 18h

  // The diskette parameter table (the one interrupt vector 1Eh points to): byte 4 is the last
  // sector number of a track, 7 the format gap length, 8 the fill byte of formatted sectors.
  std::array<uint8_t, kParameterTableBytes>& ParameterTable() { return parameterTable_; }
  uint8_t ModelByte() const { return kModelByteAt; }

  // kOk when a disk is in the drive and may be written (kTimeout, kWriteProtected otherwise).
  uint8_t CheckWritable(int drive);
  // The geometry in which the medium now in the drive is addressed; nullopt without a disk.
  std::optional<FloppyGeometry> MediumGeometry(int drive);
  // Counts every change of the medium: another or changed image file, a format, any write.
  // A caller that remembers the count after its own writes notices everybody else's.
  uint64_t ChangeCount(int drive);

  void InjectBadSector(int drive, int track, int head, int sector);
  // A weak sector: the next `times` reads, verifies or writes that touch it fail, later ones work.
  void InjectWeakSector(int drive, int track, int head, int sector, int times);
  void ClearBadSectors(int drive);
  // The DASD type last set by function 17h since the drive was attached; 0 when none was.
  uint8_t DasdType(int drive) const;

 private:
  struct Drive;
  Drive* Find(int drive) const;
  uint8_t Prepare(Drive& d, bool forWriting);
  uint8_t Transfer(int drive, int track, int head, int sector, int count, uint8_t* in,
                   const uint8_t* out, bool writing);

  std::array<std::unique_ptr<Drive>, kMaxDrives> drives_;
  std::array<uint8_t, kParameterTableBytes> parameterTable_;
  uint64_t attachments_ = 0;
};

// The machine's one BIOS, as platform/dos and the formatter share it.
FloppyBios& TheFloppyBios();

}  // namespace kirva::disk
