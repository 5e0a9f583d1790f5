#include "platform/dos/dos_files.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/dos/dos_state.h"
#include "platform/dos/file_mapping.h"
#include "platform/dos/printer.h"

namespace dos {

namespace {

constexpr Handle kFirstHandle = 5;  // 0-4 are the standard devices
// The first slot number refused, so handles run from 5 to 254.
constexpr Handle kHandleLimit = 255;
// Counts are 32-bit; a larger request is refused rather than cut.
constexpr size_t kMaxTransfer = 0x7FFFFFFF;

// What a table slot holds while its handle is open. `access` is checked here before the file is
// asked, and `drive` goes to the critical-error handling.
struct OpenHandle {
  std::unique_ptr<BackendFile> file;
  uint8_t access = kOpenReadWrite;
  char drive = 0;  // 0 for a device
  uint16_t device_information = 0;
};

// The first five slots are created empty and stay so, which keeps index and handle equal. The
// vector is never destroyed, so a File with static lifetime can still close its handle at program
// exit.
std::vector<std::unique_ptr<OpenHandle>>& Handles() {
  static auto* handles = new std::vector<std::unique_ptr<OpenHandle>>(kFirstHandle);
  return *handles;
}

// Gives nullptr for a standard device number, a number past the table or a closed slot. kNoHandle
// (0xFFFF) lies beyond any size the table can reach, so a File that is not open ends here too.
OpenHandle* Find(Handle handle) {
  auto& handles = Handles();
  if (handle < kFirstHandle || handle >= handles.size()) return nullptr;
  return handles[handle].get();
}

// Takes the lowest empty slot and grows the table by one only when there is none: with 5, 6 and 7
// open, closing 6 makes the next open return 6. When no slot is left, `file` is destroyed on
// return.
DosResult<Handle> Register(std::unique_ptr<BackendFile> file, uint8_t access, char drive, uint16_t information) {
  auto& handles = Handles();
  Handle slot = kFirstHandle;
  while (slot < handles.size() && handles[slot]) ++slot;
  if (slot >= kHandleLimit) return Fail<Handle>(kTooManyOpenFiles);
  if (slot == handles.size()) handles.emplace_back();
  handles[slot] = std::make_unique<OpenHandle>(OpenHandle{std::move(file), access, drive, information});
  return DosResult<Handle>{slot, kOk};
}

enum class Device { kNone, kPrinter, kNull };

// Device names count in any directory and with any extension, as in DOS, where no entry of that
// name is there: a host file called NUL.TXT or PRN.DAT is that file, opened and written as any
// other, never the device.
Device DeviceOf(std::string_view path) {
  const auto parsed = ParseDosPath(path);
  if (!parsed || parsed->names.empty()) return Device::kNone;
  const std::string& last = parsed->names.back();
  const std::string base = last.substr(0, last.find('.'));
  Device device = Device::kNone;
  if (base == "LPT1" || base == "PRN") device = Device::kPrinter;
  if (base == "NUL") device = Device::kNull;
  if (device == Device::kNone) return device;
  const auto resolved = detail::Resolve(path);
  if (resolved.ok() && !resolved.value.path.is_root() && resolved.value.backend->GetAttributes(resolved.value.path).ok()) {
    return Device::kNone;
  }
  return device;
}

DosResult<Handle> OpenDevice(Device device, uint8_t access) {
  if (device == Device::kNull) return Register(OpenNullDevice(), access, 0, kDeviceBit | 0x04);
  // Tries the printer again for as long as the critical-error handling asks for it; drive 0 says
  // that a device failed, not a disk.
  for (;;) {
    auto printer = OpenPrinterDevice();
    if (printer.ok()) return Register(std::move(printer.value), access, 0, kDeviceBit);
    if (!RetryAfterCriticalError(printer.error, 0)) return Fail<Handle>(printer.error);
  }
}

// Drive C gives 2. A letter below 'A' gives 0.
uint16_t DriveInformation(char drive) { return uint16_t(drive >= 'A' ? drive - 'A' : 0); }

// A critical error part-way through a read or write leaves the file where the transfer stopped;
// a Retry goes on from there with the bytes still to do, as DOS retries the failed sector, and
// the call reports every byte it moved.
template <typename Byte, typename Transfer>
DosResult<uint32_t> TransferWithRetry(char drive, std::span<Byte> data, Transfer transfer) {
  size_t total = 0;
  for (;;) {
    // Each round gets only the bytes not yet moved: if 60 of 100 went through before an error, the
    // retry is handed the last 40.
    const DosResult<uint32_t> r = transfer(data.subspan(total));
    // The count is held to what was asked for, so `total` cannot pass the end of `data` and the
    // next subspan stays valid.
    total += std::min<size_t>(r.value, data.size() - total);
    // A short transfer without an error ends the loop as well, which is how a read stops at the
    // end of the file. The cast loses nothing because the callers cap the size at kMaxTransfer.
    if (r.ok() || !RetryAfterCriticalError(r.error, drive)) return DosResult<uint32_t>{uint32_t(total), r.error};
  }
}

}  // namespace

DosResult<Handle> OpenFile(std::string_view path, uint8_t mode) {
  // Drops the sharing bits, so kOpenReadWrite | 0x40 is plain read-write. The check comes before
  // the device test, so a bad mode fails for NUL too.
  const uint8_t access = mode & 0x07;
  if (access > kOpenReadWrite) return Fail<Handle>(kInvalidAccess);
  // Must come before the path is resolved: a device opens even when the directory in front of it
  // does not exist.
  if (const Device device = DeviceOf(path); device != Device::kNone) return OpenDevice(device, access);
  return detail::OnPath(path, false, [&](const detail::Resolved& r) -> DosResult<Handle> {
    if (r.path.is_root()) return Fail<Handle>(kAccessDenied);
    auto opened = r.backend->Open(r.path, access);
    if (!opened.ok()) return Fail<Handle>(opened.error);
    return Register(std::move(opened.value), access, r.letter, DriveInformation(r.letter));
  });
}

namespace {

// The file made on its drive (only where no entry has its name with `only_new`), opened for
// reading and writing.
DosResult<Handle> MakeFile(std::string_view path, uint8_t attributes, bool only_new) {
  if (attributes & (kAttrDirectory | kAttrVolumeLabel)) return Fail<Handle>(kAccessDenied);
  return detail::OnPath(path, false, [&](const detail::Resolved& r) -> DosResult<Handle> {
    if (r.path.is_root()) return Fail<Handle>(kAccessDenied);
    auto created = only_new ? r.backend->CreateNew(r.path, attributes) : r.backend->Create(r.path, attributes);
    if (!created.ok()) return Fail<Handle>(created.error);
    return Register(std::move(created.value), kOpenReadWrite, r.letter, DriveInformation(r.letter));
  });
}

}  // namespace

DosResult<Handle> CreateFile(std::string_view path, uint8_t attributes) {
  if (const Device device = DeviceOf(path); device != Device::kNone) return OpenDevice(device, kOpenReadWrite);
  return MakeFile(path, attributes, false);
}

DosResult<Handle> CreateNewFile(std::string_view path, uint8_t attributes) {
  if (DeviceOf(path) != Device::kNone) return Fail<Handle>(kAccessDenied);
  return MakeFile(path, attributes, true);
}

bool IsDevicePath(std::string_view path) { return DeviceOf(path) != Device::kNone; }

namespace {

DosResult<uint32_t> Read(OpenHandle& h, std::span<uint8_t> data) {
  // Checked before the empty case, so even a read of no bytes is refused on a write-only handle.
  if (h.access == kOpenWrite) return Fail<uint32_t>(kAccessDenied);
  if (data.empty()) return DosResult<uint32_t>{0, kOk};
  if (data.size() > kMaxTransfer) return Fail<uint32_t>(kInvalidFunction);
  return TransferWithRetry(h.drive, data, [&](std::span<uint8_t> rest) { return h.file->Read(rest); });
}

DosResult<uint32_t> Write(OpenHandle& h, std::span<const uint8_t> data) {
  if (h.access == kOpenRead) return Fail<uint32_t>(kAccessDenied);
  // Answered without calling the backend, so an empty write can never change the file's size.
  if (data.empty()) return DosResult<uint32_t>{0, kOk};
  if (data.size() > kMaxTransfer) return Fail<uint32_t>(kInvalidFunction);
  return TransferWithRetry(h.drive, data, [&](std::span<const uint8_t> rest) { return h.file->Write(rest); });
}

// The offset is 64 bits wide to hold both the signed offset of SeekFile and the full unsigned
// range of ReadFileAt and WriteFileAt.
DosResult<uint32_t> Seek(OpenHandle& h, int64_t offset, SeekOrigin origin) {
  return detail::WithRetry(h.drive, [&] { return h.file->Seek(offset, origin); });
}

}  // namespace

DosResult<uint32_t> ReadFile(Handle handle, std::span<uint8_t> data) {
  OpenHandle* h = Find(handle);
  if (h == nullptr) return Fail<uint32_t>(kInvalidHandle);
  return Read(*h, data);
}

DosResult<uint32_t> WriteFile(Handle handle, std::span<const uint8_t> data) {
  OpenHandle* h = Find(handle);
  if (h == nullptr) return Fail<uint32_t>(kInvalidHandle);
  return Write(*h, data);
}

DosResult<uint32_t> SeekFile(Handle handle, int32_t offset, SeekOrigin origin) {
  OpenHandle* h = Find(handle);
  if (h == nullptr) return Fail<uint32_t>(kInvalidHandle);
  return Seek(*h, offset, origin);
}

DosResult<uint32_t> ReadFileAt(Handle handle, uint32_t offset, std::span<uint8_t> data) {
  OpenHandle* h = Find(handle);
  if (h == nullptr) return Fail<uint32_t>(kInvalidHandle);
  // An offset such as 0x80000000 stays positive here, which the 32-bit signed offset of SeekFile
  // could not express.
  if (const auto moved = Seek(*h, offset, SeekOrigin::kStart); !moved.ok()) return Fail<uint32_t>(moved.error);
  return Read(*h, data);
}

DosResult<uint32_t> WriteFileAt(Handle handle, uint32_t offset, std::span<const uint8_t> data) {
  OpenHandle* h = Find(handle);
  if (h == nullptr) return Fail<uint32_t>(kInvalidHandle);
  // The seek runs before Write checks the access mode, so a refused write has still moved the
  // position, as the two separate calls would.
  if (const auto moved = Seek(*h, offset, SeekOrigin::kStart); !moved.ok()) return Fail<uint32_t>(moved.error);
  return Write(*h, data);
}

std::unique_ptr<FileMapping> MapFile(Handle handle, uint32_t length) {
  OpenHandle* h = Find(handle);
  if (h == nullptr || h->access != kOpenReadWrite || length == 0) return nullptr;
  return h->file->MapShared(length);
}

DosError TruncateFile(Handle handle) {
  OpenHandle* h = Find(handle);
  if (h == nullptr) return kInvalidHandle;
  if (h->access == kOpenRead) return kAccessDenied;
  return detail::WithRetry(h->drive, [&] { return h->file->Truncate(); });
}

DosError CommitFile(Handle handle) {
  OpenHandle* h = Find(handle);
  if (h == nullptr) return kInvalidHandle;
  return detail::WithRetry(h->drive, [&] { return h->file->Commit(); });
}

DosError CloseFile(Handle handle) {
  OpenHandle* h = Find(handle);
  if (h == nullptr) return kInvalidHandle;
  // Empties the slot before closing, so the handle is free again even when Close reports an error;
  // the file object itself goes when `owned` does.
  std::unique_ptr<OpenHandle> owned = std::move(Handles()[handle]);
  return owned->file->Close();
}

DosResult<uint32_t> FileSize(Handle handle) {
  OpenHandle* h = Find(handle);
  if (h == nullptr) return Fail<uint32_t>(kInvalidHandle);
  // Finding the end moves the position, so the current one is noted first and set again
  // afterwards.
  const auto here = h->file->Seek(0, SeekOrigin::kCurrent);
  if (!here.ok()) return here;
  const auto end = h->file->Seek(0, SeekOrigin::kEnd);
  h->file->Seek(here.value, SeekOrigin::kStart);
  return end;
}

DosResult<kirva::DosDateTime> GetFileDateTime(Handle handle) {
  OpenHandle* h = Find(handle);
  if (h == nullptr) return Fail<kirva::DosDateTime>(kInvalidHandle);
  return detail::WithRetry(h->drive, [&] { return h->file->GetDateTime(); });
}

DosError SetFileDateTime(Handle handle, kirva::DosDateTime stamp) {
  OpenHandle* h = Find(handle);
  if (h == nullptr) return kInvalidHandle;
  return detail::WithRetry(h->drive, [&] { return h->file->SetDateTime(stamp); });
}

DosResult<uint16_t> GetDeviceInformation(Handle handle) {
  OpenHandle* h = Find(handle);
  if (h == nullptr) return Fail<uint16_t>(kInvalidHandle);
  return DosResult<uint16_t>{h->device_information, kOk};
}

DosError SetDeviceInformation(Handle handle, uint16_t information) {
  OpenHandle* h = Find(handle);
  if (h == nullptr) return kInvalidHandle;
  if ((h->device_information & kDeviceBit) == 0) return kInvalidFunction;
  // Takes the raw bit from the caller and keeps the rest: 0x0080 with an `information` of 0xFFFF
  // becomes 0x00A0.
  h->device_information = uint16_t((h->device_information & ~kRawModeBit) | (information & kRawModeBit));
  return kOk;
}

File& File::operator=(File&& other) noexcept {
  // Without this test, assigning a File to itself would close its own handle.
  if (this != &other) {
    Close();
    handle_ = other.Release();
  }
  return *this;
}

DosError File::Open(std::string_view path, uint8_t mode) {
  // The old handle goes first whatever follows, so after a failed open the File is closed and does
  // not fall back to the earlier file.
  Close();
  const auto opened = OpenFile(path, mode);
  if (opened.ok()) handle_ = opened.value;
  return opened.error;
}

DosError File::Create(std::string_view path, uint8_t attributes) {
  Close();
  const auto created = CreateFile(path, attributes);
  if (created.ok()) handle_ = created.value;
  return created.error;
}

DosError File::CreateNew(std::string_view path, uint8_t attributes) {
  Close();
  const auto created = CreateNewFile(path, attributes);
  if (created.ok()) handle_ = created.value;
  return created.error;
}

DosError File::Close() {
  if (handle_ == kNoHandle) return kOk;
  // Forgets the number before closing it. Numbers are reused, so a second close with a stale one
  // could hit a file opened since.
  const Handle handle = Release();
  return CloseFile(handle);
}

// After this the caller must pass the returned handle to CloseFile, since the destructor no longer
// sees it.
Handle File::Release() {
  const Handle handle = handle_;
  handle_ = kNoHandle;
  return handle;
}

}  // namespace dos
