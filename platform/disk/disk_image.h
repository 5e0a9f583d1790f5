// An image file at a fixed path, seen as the medium in a floppy drive.
//
// Every Probe looks at the path again: no file means no disk, a file without write permission
// (for anyone) or that cannot be opened for writing is a write-protected disk, and another file
// at the path (or the same file changed by someone else) shows as a new Identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kirva::disk {

class DiskImage {
 public:
  enum class State { kMissing, kReadOnly, kWritable };
  struct Identity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const Identity&) const = default;
  };

  explicit DiskImage(std::string path);
  ~DiskImage();
  DiskImage(const DiskImage&) = delete;
  DiskImage& operator=(const DiskImage&) = delete;

  const std::string& Path() const { return path_; }
  State Probe();
  // The identity seen by the last Probe or left by this object's own last change.
  const Identity& CurrentIdentity() const { return identity_; }
  int64_t Size() const { return identity_.size; }

  // Reads up to `bytes`; returns the count read (short at the end of the file), -1 on error.
  int64_t ReadAt(int64_t offset, uint8_t* data, size_t bytes);
  bool WriteAt(int64_t offset, const uint8_t* data, size_t bytes);
  bool Resize(int64_t bytes);

 private:
  void Close();
  void Refresh();

  std::string path_;
  int fd_ = -1;
  bool writable_ = false;
  Identity identity_;
};

}  // namespace kirva::disk
