/*
 * Adapts the DOS file layer to the interfaces that the volume code works against. Opening a path
 * yields a heap-allocated wrapper that owns the DOS file, and reading, writing and seeking then go
 * through that wrapper. Status is returned as a DOS error number with 0 for success, while counts
 * and flags come back through reference parameters.
 */
#include "tools/backup/engines/dos_volume_media.h"

#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"

namespace kirva {
namespace {

class DosVolumeFile : public VolumeFile {
 public:
  explicit DosVolumeFile(dos::File file) : file_(std::move(file)) {}

  uint16_t Read(uint8_t* buffer, size_t count, size_t& done) override {
    const auto r = file_.Read({buffer, count});
    done = r.ok() ? r.value : 0;
    return r.error;
  }
  uint16_t Write(const uint8_t* buffer, size_t count, size_t& done) override {
    const auto r = file_.Write({buffer, count});
    // Tested before the general case, which would report 0 bytes. If 200 of 512 bytes fit, the
    // caller gets done = 200 with status 0, so the short count is its only sign of a full disk.
    if (r.error == dos::kDiskFull) {
      done = r.value;
      return 0;
    }
    done = r.ok() ? r.value : 0;
    return r.error;
  }
  uint16_t Seek(uint32_t offset) override {
    return file_.Seek(static_cast<int32_t>(offset), dos::SeekOrigin::kStart).error;
  }
  uint16_t AtEnd(bool& at_end) override {
    // A seek by 0 from the current position only reads the position. On an error at_end keeps its
    // old value.
    const auto position = file_.Seek(0, dos::SeekOrigin::kCurrent);
    if (!position.ok()) return position.error;
    const auto size = file_.Size();
    if (!size.ok()) return size.error;
    at_end = position.value >= size.value;
    return 0;
  }
  uint16_t SetDateTime(DosDateTime stamp) override { return file_.SetDateTime(stamp); }
  uint16_t Close() override { return file_.Close(); }

 private:
  dos::File file_;
};

}  // namespace

bool DosVolumeMedia::FileExists(const std::string& path) {
  const auto r = dos::GetFileAttributes(path);
  return r.ok() && (r.value & (dos::kAttrDirectory | dos::kAttrVolumeLabel)) == 0;
}

uint16_t DosVolumeMedia::GetAttributes(const std::string& path, uint8_t& attributes) {
  const auto r = dos::GetFileAttributes(path);
  if (r.ok()) attributes = r.value;
  return r.error;
}

uint16_t DosVolumeMedia::SetAttributes(const std::string& path, uint8_t attributes) {
  return dos::SetFileAttributes(path, attributes);
}

uint16_t DosVolumeMedia::Open(const std::string& path, VolumeOpenMode mode,
                              std::unique_ptr<VolumeFile>& file) {
  file.reset();
  dos::File f;
  dos::DosError error = dos::kOk;
  switch (mode) {
    case VolumeOpenMode::kReadOnly:
      error = f.Open(path, dos::kOpenRead);
      break;
    case VolumeOpenMode::kReadWrite:
      error = f.Open(path, dos::kOpenReadWrite);
      break;
    case VolumeOpenMode::kCreateReadWrite:
      error = f.Create(path);
      break;
  }
  // The wrapper is made only after a successful open, so on failure the caller is left with the
  // null pointer set at the start.
  if (error == dos::kOk) file = std::make_unique<DosVolumeFile>(std::move(f));
  return error;
}

}  // namespace kirva
