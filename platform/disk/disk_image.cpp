/*
 * Treats a regular file as a removable disk, holding one descriptor open between calls. Probe
 * compares the path with that descriptor, reopens when they differ, and sets the write state and
 * identity that the other methods rely on. ReadAt, WriteAt and Resize fail until a Probe has
 * opened the file. Changes made here refresh the identity, so they do not look like a disk change.
 */
#include "platform/disk/disk_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kirva::disk {
namespace {

DiskImage::Identity IdentityOf(const struct stat& st) {
  DiskImage::Identity id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.modifiedNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  id.changedNs = int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
  return id;
}

}  // namespace

DiskImage::DiskImage(std::string path) : path_(std::move(path)) {}

DiskImage::~DiskImage() { Close(); }

void DiskImage::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  writable_ = false;
}

DiskImage::State DiskImage::Probe() {
  struct stat st {};
  if (path_.empty() || ::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    Close();
    // The default identity has size -1, so a missing disk differs from an empty file.
    identity_ = Identity{};
    return State::kMissing;
  }
  struct stat open_st {};
  // A deleted file whose inode number came back for the new one at the path has no links.
  if (fd_ < 0 || ::fstat(fd_, &open_st) != 0 || open_st.st_nlink == 0 || open_st.st_dev != st.st_dev ||
      open_st.st_ino != st.st_ino) {
    Close();
    // The permission bits decide write protection even for a user whom they do not bind.
    if ((st.st_mode & 0222) != 0) {
      fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
      writable_ = fd_ >= 0;
    }
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      identity_ = Identity{};
      return State::kMissing;
    }
  } else if (writable_ && (st.st_mode & 0222) == 0) {
    // The descriptor stays open for reading; clearing the flag is enough to make WriteAt and
    // Resize refuse.
    writable_ = false;
  } else if (!writable_ && (st.st_mode & 0222) != 0) {
    // A descriptor opened read-only cannot gain write access, so it is reopened. The nested call
    // goes no deeper, because fd_ is now -1 and the opening branch is taken.
    Close();
    return Probe();
  }
  identity_ = IdentityOf(st);
  return writable_ ? State::kWritable : State::kReadOnly;
}

void DiskImage::Refresh() {
  struct stat st {};
  if (fd_ >= 0 && ::fstat(fd_, &st) == 0) identity_ = IdentityOf(st);
}

int64_t DiskImage::ReadAt(int64_t offset, uint8_t* data, size_t bytes) {
  if (fd_ < 0 || offset < 0) return -1;
  size_t done = 0;
  while (done < bytes) {
    ssize_t n = ::pread(fd_, data + done, bytes - done, offset + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // End of file ends the loop with a short count, which is not an error.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool DiskImage::WriteAt(int64_t offset, const uint8_t* data, size_t bytes) {
  if (fd_ < 0 || !writable_ || offset < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < bytes) {
    ssize_t n = ::pwrite(fd_, data + done, bytes - done, offset + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // A zero return also counts as failure, otherwise the loop could repeat without progress.
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Done after a failure too, since part of the data may already have changed the file.
  Refresh();
  return ok;
}

bool DiskImage::Resize(int64_t bytes) {
  if (fd_ < 0 || !writable_ || bytes < 0) return false;
  bool ok = ::ftruncate(fd_, bytes) == 0;
  Refresh();
  return ok;
}

}  // namespace kirva::disk
