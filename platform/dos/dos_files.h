// Files by handle, as DOS gives them: open with an access mode, create (or truncate), read,
// write, seek, truncate, commit, close, and the file's date and time. Handles are small numbers
// (5 and up; at most 255 open at once, then kTooManyOpenFiles). The device names LPT1 and PRN
// (the printer, see printer.h) and NUL, with any extension, open as devices in any directory
// where no entry of that name exists (a host file NUL.TXT is that file). Files are created
// without following a symbolic link in their own name (see host_drive.h). `File` owns a handle
// and closes it when it goes. A write that fills the disk writes what fits and reports kDiskFull
// with the count it wrote; a read at the end of the file reads fewer bytes without an error.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/dos_date_time.h"
#include "platform/dos/drive_backend.h"

namespace dos {

using Handle = uint16_t;
inline constexpr Handle kNoHandle = 0xFFFF;

// `mode`: access in bits 0-2 (kOpenRead, kOpenWrite, kOpenReadWrite; others kInvalidAccess);
// sharing bits are accepted and not used. Missing file kFileNotFound, missing directory
// kPathNotFound, writing a read-only file or opening a directory kAccessDenied.
DosResult<Handle> OpenFile(std::string_view path, uint8_t mode);
// Creates or truncates, opened for reading and writing; `attributes` (read-only, hidden,
// system) are set on the new file, the handle still writes.
DosResult<Handle> CreateFile(std::string_view path, uint8_t attributes = 0);
// Creates only a file that does not exist yet (an existing entry of the name, a symbolic link
// too, even one that leads nowhere: kAccessDenied).
DosResult<Handle> CreateNewFile(std::string_view path, uint8_t attributes = 0);
// Whether `path` reaches a device (LPT1, PRN, NUL) rather than a file.
bool IsDevicePath(std::string_view path);

// One transfer moves at most 2^31 - 1 bytes (more: kInvalidFunction).
DosResult<uint32_t> ReadFile(Handle handle, std::span<uint8_t> data);
// An empty span writes nothing (use TruncateFile to cut a file).
DosResult<uint32_t> WriteFile(Handle handle, std::span<const uint8_t> data);
// Returns the new position; a position before the start is kInvalidFunction.
DosResult<uint32_t> SeekFile(Handle handle, int32_t offset, SeekOrigin origin);
// A seek to `offset` from the start and a read or write there, in one call, for callers that
// address a file by offset only: the same results, errors and final position as the two calls.
DosResult<uint32_t> ReadFileAt(Handle handle, uint32_t offset, std::span<uint8_t> data);
DosResult<uint32_t> WriteFileAt(Handle handle, uint32_t offset, std::span<const uint8_t> data);
// Cuts or extends the file to the current position.
DosError TruncateFile(Handle handle);
DosError CommitFile(Handle handle);
DosError CloseFile(Handle handle);
// The size, leaving the position where it is.
DosResult<uint32_t> FileSize(Handle handle);
DosResult<kirva::DosDateTime> GetFileDateTime(Handle handle);
// Kept when the file is closed, even after later writes.
DosError SetFileDateTime(Handle handle, kirva::DosDateTime stamp);

// Device information word: bit 7 set for a device (then bit 5 is raw mode), else the drive
// number (0 = A) in bits 0-5. Only the raw bit of a device can be changed.
inline constexpr uint16_t kDeviceBit = 0x0080;
inline constexpr uint16_t kRawModeBit = 0x0020;
DosResult<uint16_t> GetDeviceInformation(Handle handle);
DosError SetDeviceInformation(Handle handle, uint16_t information);

// Owns one handle. Calls on a File that is not open give kInvalidHandle.
class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(File&& other) noexcept : handle_(other.Release()) {}
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Closes what was open first.
  DosError Open(std::string_view path, uint8_t mode);
  DosError Create(std::string_view path, uint8_t attributes = 0);
  // As CreateNewFile: an existing entry of that name is left alone (kAccessDenied).
  DosError CreateNew(std::string_view path, uint8_t attributes = 0);

  DosResult<uint32_t> Read(std::span<uint8_t> data) { return ReadFile(handle_, data); }
  DosResult<uint32_t> Write(std::span<const uint8_t> data) { return WriteFile(handle_, data); }
  DosResult<uint32_t> Seek(int32_t offset, SeekOrigin origin = SeekOrigin::kStart) {
    return SeekFile(handle_, offset, origin);
  }
  DosError Truncate() { return TruncateFile(handle_); }
  DosError Commit() { return CommitFile(handle_); }
  DosResult<uint32_t> Size() { return FileSize(handle_); }
  DosResult<kirva::DosDateTime> GetDateTime() { return GetFileDateTime(handle_); }
  DosError SetDateTime(kirva::DosDateTime stamp) { return SetFileDateTime(handle_, stamp); }
  // kOk when nothing was open.
  DosError Close();

  bool is_open() const { return handle_ != kNoHandle; }
  Handle handle() const { return handle_; }
  // Gives up ownership without closing.
  Handle Release();

 private:
  Handle handle_ = kNoHandle;
};

}  // namespace dos
