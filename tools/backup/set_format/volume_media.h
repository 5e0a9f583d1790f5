// The file operations the backup set needs of the disk holding a volume, as DOS gives them:
// results are DOS error numbers (0 for success). A write to a full disk writes what fits and
// reports the count without an error. The program's implementation goes through platform/dos;
// tests give the format small simulated disks and injected faults through the same door.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/dos_date_time.h"

namespace kirva {

inline constexpr uint8_t kDosAttributeReadOnly = 0x01;
inline constexpr uint8_t kDosAttributeArchive = 0x20;

class VolumeFile {
 public:
  virtual ~VolumeFile() = default;
  virtual uint16_t Read(uint8_t* buffer, size_t count, size_t& done) = 0;
  virtual uint16_t Write(const uint8_t* buffer, size_t count, size_t& done) = 0;
  virtual uint16_t Seek(uint32_t offset) = 0;
  virtual uint16_t AtEnd(bool& at_end) = 0;
  virtual uint16_t SetDateTime(DosDateTime stamp) = 0;
  virtual uint16_t Close() = 0;
};

enum class VolumeOpenMode {
  kReadOnly,
  kReadWrite,        // an existing file, not truncated
  kCreateReadWrite,  // created, or truncated when it exists
};

class VolumeMedia {
 public:
  virtual ~VolumeMedia() = default;
  virtual bool FileExists(const std::string& path) = 0;
  virtual uint16_t GetAttributes(const std::string& path, uint8_t& attributes) = 0;
  virtual uint16_t SetAttributes(const std::string& path, uint8_t attributes) = 0;
  virtual uint16_t Open(const std::string& path, VolumeOpenMode mode,
                        std::unique_ptr<VolumeFile>& file) = 0;
};

}  // namespace kirva
