// The interface behind a drive letter. The DOS layer resolves every path to a drive and a
// DosPath (normalized 8.3 names from that drive's root) and calls the drive's backend; the host
// directory is one backend, a FAT12 floppy image another. Contract for implementers:
// - names in a DosPath are upper-case 8.3 (code page 437); lookup on the medium is
//   case-insensitive; a missing directory on the way is kPathNotFound, a missing last name
//   kFileNotFound;
// - a medium fault returns a critical error (150..162: kWriteProtected, kDriveNotReady for an
//   empty drive, kGeneralFailure for an unformatted disk); the DOS layer then asks the
//   critical-error prompt and may call again (retry);
// - the backend enforces the read-only attribute: opening such a file for writing, creating
//   over it or deleting it is kAccessDenied; nothing throws.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/dos_date_time.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/file_mapping.h"

namespace dos {

// Attribute bits of a directory entry.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolumeLabel = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;
inline constexpr uint8_t kAttrAll = 0x3F;

// Open mode byte: bits 0-2 access; the sharing and inherit bits are accepted and not used.
inline constexpr uint8_t kOpenRead = 0x00;
inline constexpr uint8_t kOpenWrite = 0x01;
inline constexpr uint8_t kOpenReadWrite = 0x02;

enum class SeekOrigin { kStart = 0, kCurrent = 1, kEnd = 2 };

struct DirEntry {
  std::string name;  // "NAME.EXT", or "." / ".." in a subdirectory
  uint8_t attributes = 0;
  kirva::DosDateTime stamp;
  uint32_t size = 0;
};

struct DiskSpace {
  uint64_t free_bytes = 0;
  uint64_t total_bytes = 0;
  uint16_t bytes_per_sector = 512;
  uint16_t sectors_per_cluster = 1;
};

// What the drive parameter block and the network and CD-ROM checks tell about a drive; drive
// classification reads it. Host directories report a hard disk (media F8h, two FATs).
struct DriveData {
  bool has_parameter_block = true;  // false for network and CD-ROM drives
  uint8_t drive_number = 0;         // 0 = A:; a substituted drive gives the drive it stands for
  uint8_t fat_count = 2;            // 1 for a RAM disk
  uint8_t media_descriptor = 0xF8;
  uint16_t sectors_per_fat = 0;
  uint16_t highest_cluster = 0;
  bool cdrom = false;    // the CD-ROM extension claims the drive
  bool network = false;  // the network shell's drive table marks the drive
};

// One open file of a backend. Positions are byte offsets from the start of the file.
// Destroying it closes the file (errors of that close are lost: call Close to see them).
class BackendFile {
 public:
  virtual ~BackendFile() = default;
  // Reads up to data.size() bytes at the position; fewer at the end of the file.
  virtual DosResult<uint32_t> Read(std::span<uint8_t> data) = 0;
  // Writes at the position. A full disk writes what fits: value = bytes written, error kDiskFull.
  virtual DosResult<uint32_t> Write(std::span<const uint8_t> data) = 0;
  virtual DosResult<uint32_t> Seek(int64_t offset, SeekOrigin origin) = 0;
  // Cuts (or extends with zeros) the file to the position.
  virtual DosError Truncate() = 0;
  virtual DosError Commit() = 0;
  virtual DosResult<kirva::DosDateTime> GetDateTime() = 0;
  // Takes effect at once and is kept when the file is closed after later writes.
  virtual DosError SetDateTime(kirva::DosDateTime stamp) = 0;
  virtual DosError Close() = 0;
  // The file's first `length` bytes shared in memory (file_mapping.h), which the file holds
  // already; null where the medium offers none (the default).
  virtual std::unique_ptr<FileMapping> MapShared(uint32_t /*length*/) { return nullptr; }
};

class DriveBackend {
 public:
  virtual ~DriveBackend() = default;
  // Opens an existing file (not a directory: kAccessDenied). `mode` is the open mode byte with
  // access 0..2 (the DOS layer refuses others).
  virtual DosResult<std::unique_ptr<BackendFile>> Open(const DosPath& path, uint8_t mode) = 0;
  // Creates or truncates a file, opened for reading and writing; `attributes` are set on it.
  // An existing read-only file or a directory of that name: kAccessDenied.
  virtual DosResult<std::unique_ptr<BackendFile>> Create(const DosPath& path, uint8_t attributes) = 0;
  // Creates only a file whose name is no entry yet (an existing one: kAccessDenied).
  virtual DosResult<std::unique_ptr<BackendFile>> CreateNew(const DosPath& path, uint8_t attributes) {
    const DosResult<uint8_t> existing = GetAttributes(path);
    if (existing.ok()) return Fail<std::unique_ptr<BackendFile>>(kAccessDenied);
    if (existing.error != kFileNotFound) return Fail<std::unique_ptr<BackendFile>>(existing.error);
    return Create(path, attributes);
  }
  virtual DosError Delete(const DosPath& path) = 0;
  // Both paths on this drive; an existing target: kAccessDenied.
  virtual DosError Rename(const DosPath& from, const DosPath& to) = 0;
  // Puts the file `from` in place of the existing file `to` (both on this drive). A drive that
  // can do it in one step never shows `to` missing; the others delete `to` first. `to` must be
  // a file, read-only or not (a directory: kAccessDenied); a missing `to` is a plain rename.
  virtual DosError Replace(const DosPath& from, const DosPath& to) {
    const DosResult<uint8_t> attributes = GetAttributes(to);
    if (attributes.ok()) {
      if (attributes.value & (kAttrDirectory | kAttrVolumeLabel)) return kAccessDenied;
      if (attributes.value & kAttrReadOnly) SetAttributes(to, kAttrArchive);
      if (const DosError deleted = Delete(to); deleted != kOk) return deleted;
    }
    return Rename(from, to);
  }
  // A second name `to` for the existing file `from` (both on this drive, `to` new): the same
  // file under both names, taking no space. kInvalidFunction on a drive that cannot.
  virtual DosError Link(const DosPath& /*from*/, const DosPath& /*to*/) { return kInvalidFunction; }
  // Gives the file `to` the owner and permissions the host keeps for `from` (a file about to be
  // replaced by `to`); drives that keep none do nothing.
  virtual DosError CopyAccess(const DosPath& /*from*/, const DosPath& /*to*/) { return kOk; }
  // Whether files can be created in the directory (a host directory the user may not write
  // into says no); drives that cannot tell say yes and let the creation fail.
  virtual bool AcceptsNewEntries(const DosPath& /*directory*/) { return true; }
  virtual DosError MakeDirectory(const DosPath& path) = 0;
  // Only an empty directory (kAccessDenied otherwise).
  virtual DosError RemoveDirectory(const DosPath& path) = 0;
  // The attribute byte of a file or directory (kAttrDirectory set for a directory).
  virtual DosResult<uint8_t> GetAttributes(const DosPath& path) = 0;
  // Sets read-only, hidden, system and archive; the directory and label bits are not settable.
  virtual DosError SetAttributes(const DosPath& path, uint8_t attributes) = 0;
  // Every entry of a directory, in directory order: "." and ".." first in a subdirectory, the
  // volume label (attribute kAttrVolumeLabel) among the entries of the root when the disk has one.
  virtual DosResult<std::vector<DirEntry>> List(const DosPath& directory) = 0;
  // The free space of the medium; for a host directory, of the file system of its root.
  virtual DosResult<DiskSpace> FreeSpace() = 0;
  // The free space of the file system that holds `directory` (a host directory may hold other
  // file systems mounted below its root); a missing directory counts as its nearest existing
  // parent. A medium that is one file system gives FreeSpace.
  virtual DosResult<DiskSpace> FreeSpaceAt(const DosPath&) { return FreeSpace(); }
  virtual DosResult<DriveData> GetDriveData() = 0;
  // The host directory that holds `path`, for a child process's working directory; none when the
  // drive is not a host directory.
  virtual std::optional<std::string> HostPath(const DosPath&) { return std::nullopt; }
};

}  // namespace dos
