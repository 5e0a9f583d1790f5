#include "platform/dos/host_drive.h"

#include "platform/dos/dos_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <utility>

#include "common/cp437.h"
#include "platform/dos/host_error.h"
#include "platform/dos/name_bindings.h"
#include "platform/dos/short_names.h"

namespace dos {

namespace {

constexpr const char* kAttributeKey = "user.kirva.dosattr";
constexpr uint8_t kKeptBits = kAttrHidden | kAttrSystem | kAttrArchive;

// Hidden, system and archive where the file system has no extended attributes.
std::map<std::pair<dev_t, ino_t>, uint8_t>& FallbackAttributes() {
  // Keyed by device and inode, so an entry follows its file through a rename. The table lasts as
  // long as the process, and an entry must be erased when its file goes, as the host can give the
  // inode number to a new one.
  static std::map<std::pair<dev_t, ino_t>, uint8_t> table;
  return table;
}

// The bits as read from the extended attribute (`read` calls getxattr or fgetxattr), else
// the fallback table.
template <typename Read>
uint8_t KeptBitsWith(const struct stat& st, Read read) {
  uint8_t value = 0;
  if (read(&value) == 1) return value & kKeptBits;
  const auto it = FallbackAttributes().find({st.st_dev, st.st_ino});
  if (it != FallbackAttributes().end()) return it->second;
  return S_ISDIR(st.st_mode) ? 0 : kAttrArchive;  // a host file counts as changed since backup
}

template <typename Write>
void StoreKeptBitsWith(const struct stat& st, uint8_t bits, Write write) {
  bits &= kKeptBits;
  if (write(&bits) == 0) {
    FallbackAttributes().erase({st.st_dev, st.st_ino});
    return;
  }
  FallbackAttributes()[{st.st_dev, st.st_ino}] = bits;
}

uint8_t KeptBits(const std::string& host_path, const struct stat& st) {
  return KeptBitsWith(st, [&](uint8_t* v) { return getxattr(host_path.c_str(), kAttributeKey, v, 1); });
}

void StoreKeptBits(const std::string& host_path, const struct stat& st, uint8_t bits) {
  StoreKeptBitsWith(st, bits, [&](uint8_t* v) { return setxattr(host_path.c_str(), kAttributeKey, v, 1, 0); });
}

// The same on an open file, which no link planted under its name can redirect.
uint8_t KeptBitsOfFile(int fd, const struct stat& st) {
  return KeptBitsWith(st, [&](uint8_t* v) { return fgetxattr(fd, kAttributeKey, v, 1); });
}

void StoreKeptBitsOfFile(int fd, const struct stat& st, uint8_t bits) {
  StoreKeptBitsWith(st, bits, [&](uint8_t* v) { return fsetxattr(fd, kAttributeKey, v, 1, 0); });
}

// Of the write permissions the owner's alone decides about read-only. A file of mode 0444 with
// nothing stored comes out as archive plus read-only.
uint8_t AttributesOf(const std::string& host_path, const struct stat& st) {
  uint8_t attributes = KeptBits(host_path, st);
  if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  return attributes;
}

DosError SetReadOnly(const std::string& host_path, const struct stat& st, bool read_only) {
  mode_t mode = st.st_mode & 07777;
  // Setting takes the write bits of owner, group and others, clearing gives back the owner's
  // alone: 0664 becomes 0444 and then 0644.
  mode = read_only ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  if (mode == (st.st_mode & 07777)) return kOk;
  return chmod(host_path.c_str(), mode) == 0 ? kOk : DosErrorOfErrno(errno);
}

kirva::DosDateTime StampOfHostTime(time_t seconds) {
  struct tm local {};
  localtime_r(&seconds, &local);
  kirva::CalendarDate date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  kirva::TimeOfDay time{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)};
  if (date.year < 1980) return kirva::DosDateTime{0x0021, 0};  // 1 January 1980
  // The last stamp the format holds, 31 December 2107 at 23:59:58: year 127 counted from 1980, and
  // 29 units of two seconds.
  if (date.year > 2107) return kirva::DosDateTime{uint16_t((127 << 9) | (12 << 5) | 31), uint16_t((23 << 11) | (59 << 5) | 29)};
  return kirva::DosDateTime{kirva::PackDosDate(date).value_or(0x0021), kirva::PackDosTime(time).value_or(0)};
}

// nullopt means that the fields are no date or time, or that mktime cannot convert them. tm_isdst
// is -1 so that the host's zone rules decide whether summer time held on that day.
std::optional<time_t> HostTimeOfStamp(kirva::DosDateTime stamp) {
  const auto date = kirva::UnpackDosDate(stamp.date);
  const auto time = kirva::UnpackDosTime(stamp.time);
  if (!date || !time) return std::nullopt;
  struct tm local {};
  local.tm_year = date->year - 1900;
  local.tm_mon = date->month - 1;
  local.tm_mday = date->day;
  local.tm_hour = time->hour;
  local.tm_min = time->minute;
  local.tm_sec = time->second;
  local.tm_isdst = -1;
  const time_t seconds = mktime(&local);
  if (seconds == time_t(-1)) return std::nullopt;
  return seconds;
}

std::string JoinHost(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

bool IsDirectory(const std::string& host_path) {
  struct stat st {};
  return stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HostEntryExists(const std::string& host_dir, const std::string& host_name) {
  struct stat st {};
  return lstat(JoinHost(host_dir, host_name).c_str(), &st) == 0;
}

// The seen entries of a host directory with their DOS names, sorted by DOS name; the names
// handed out before in this run stay (name_bindings.h).
DosResult<std::vector<ShortName>> ReadHostDirectory(const std::string& host_dir) {
  DIR* dir = opendir(host_dir.c_str());
  if (dir == nullptr) return Fail<std::vector<ShortName>>(DosErrorOfErrno(errno, kPathNotFound));
  std::vector<std::string> host_names;
  while (const dirent* entry = readdir(dir)) host_names.emplace_back(entry->d_name);
  closedir(dir);
  return DosResult<std::vector<ShortName>>{BoundShortNames(host_dir, std::move(host_names)), kOk};
}

// The host name of `dos_name` inside `host_dir`, if there is one. A name handed out before
// reaches the entry it was handed out for or, once that is gone, none (an entry's own 8.3 name
// may then be held by another spelling of it). Otherwise a host entry spelled exactly as the DOS
// name holds it; any other is found through the directory's DOS names, never by a part of its
// name.
std::optional<std::string> FindHostName(const std::string& host_dir, const std::string& dos_name) {
  if (const auto bound = BoundName(host_dir, dos_name)) {
    if (!bound->host_name.empty() && HostEntryExists(host_dir, bound->host_name)) return bound->host_name;
    if (bound->alias) return std::nullopt;
  } else {
    const std::string exact = kirva::Cp437ToUtf8(dos_name);
    if (HostEntryExists(host_dir, exact) && BindUnboundName(host_dir, dos_name, exact)) return exact;
  }
  const auto listing = ReadHostDirectory(host_dir);
  if (!listing.ok()) return std::nullopt;
  for (const ShortName& entry : listing.value) {
    if (entry.dos_name == dos_name) return entry.host_name;
  }
  return std::nullopt;
}

// DOS keeps no access times, so reads need not update the host's: that spares the host a
// time-stamp update on every read. Only the file's owner may ask for that; for other files the
// host's usual rule stays.
int OpenWithoutAccessTimes(const std::string& host_path, int flags) {
  const int fd = open(host_path.c_str(), flags | O_NOATIME | O_CLOEXEC, 0666);
  // open fails with EPERM when O_NOATIME is asked for another user's file; other errors go back
  // with errno as it is. The mode 0666 counts just for flags with O_CREAT, and the umask cuts it.
  if (fd >= 0 || errno != EPERM) return fd;
  return open(host_path.c_str(), flags | O_CLOEXEC, 0666);
}

class HostFile : public BackendFile {
 public:
  HostFile(int fd, std::string host_path) : fd_(fd), host_path_(std::move(host_path)) {}
  ~HostFile() override { Close(); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  DosResult<uint32_t> Read(std::span<uint8_t> data) override {
    uint32_t done = 0;
    while (done < data.size()) {
      const ssize_t n = pread(fd_, data.data() + done, data.size() - done, off_t(position_) + done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return DosResult<uint32_t>{done, DosErrorOfErrno(errno)};
      if (n == 0) break;
      done += uint32_t(n);
    }
    position_ += done;
    return DosResult<uint32_t>{done, kOk};
  }

  DosResult<uint32_t> Write(std::span<const uint8_t> data) override {
    uint32_t done = 0;
    DosError error = kOk;
    // A DOS file ends at 0xFFFFFFFF bytes. At position 0xFFFFFFF0 there is room for 15, so a write
    // of 32 stores 15 and returns that count with kDiskFull.
    const uint64_t room = 0xFFFFFFFFull - position_;
    const size_t wanted = size_t(std::min<uint64_t>(data.size(), room));
    if (wanted < data.size()) error = kDiskFull;
    while (done < wanted) {
      const ssize_t n = pwrite(fd_, data.data() + done, wanted - done, off_t(position_) + done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? DosErrorOfErrno(errno) : kDiskFull;
        break;
      }
      done += uint32_t(n);
    }
    position_ += done;
    if (done > 0) wrote_ = true;
    return DosResult<uint32_t>{done, error};
  }

  // A target past the end of the file is allowed; the file grows when something is written there
  // or Truncate is called. If the target is out of range, -1 for example, the position stays as it
  // was.
  DosResult<uint32_t> Seek(int64_t offset, SeekOrigin origin) override {
    int64_t base = 0;
    if (origin == SeekOrigin::kCurrent) base = position_;
    if (origin == SeekOrigin::kEnd) {
      struct stat st {};
      if (fstat(fd_, &st) != 0) return Fail<uint32_t>(DosErrorOfErrno(errno));
      base = st.st_size;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > int64_t(0xFFFFFFFF)) return Fail<uint32_t>(kInvalidFunction);
    position_ = uint32_t(target);
    return DosResult<uint32_t>{position_, kOk};
  }

  // The position becomes the size, so this also extends a file, with zeros, when the position is
  // past its end.
  DosError Truncate() override {
    if (ftruncate(fd_, off_t(position_)) != 0) return DosErrorOfErrno(errno);
    wrote_ = true;
    return kOk;
  }

  DosError Commit() override { return fsync(fd_) == 0 ? kOk : DosErrorOfErrno(errno); }

  // Only on file systems that give a page its room when it is written by a call (which the
  // caller makes before it maps the bytes) and store it in place after: there a store through
  // the mapping never needs room the disk may not have. A copy-on-write or network file system
  // could fail such a store only by a signal; files there keep to reads and writes.
  std::unique_ptr<FileMapping> MapShared(uint32_t length) override {
    if (length == 0) return nullptr;
    struct statfs system {};
    if (fstatfs(fd_, &system) != 0) return nullptr;
    const auto type = static_cast<unsigned long>(system.f_type);
    if (type != TMPFS_MAGIC && type != RAMFS_MAGIC && type != EXT4_SUPER_MAGIC && type != XFS_SUPER_MAGIC) {
      return nullptr;
    }
    void* bytes = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (bytes == MAP_FAILED) return nullptr;
    if (!mapped_written_) mapped_written_ = std::make_shared<bool>(false);
    return std::make_unique<FileMapping>(static_cast<uint8_t*>(bytes), length, mapped_written_);
  }

  DosResult<kirva::DosDateTime> GetDateTime() override {
    // A stamp set by the program is what it reads back, even if writes have moved the host's time
    // since.
    if (stamp_) return DosResult<kirva::DosDateTime>{*stamp_, kOk};
    struct stat st {};
    if (fstat(fd_, &st) != 0) return Fail<kirva::DosDateTime>(DosErrorOfErrno(errno));
    return DosResult<kirva::DosDateTime>{StampOfHostTime(st.st_mtime), kOk};
  }

  // The stamp is kept as well as applied, because later writes would move the host's time; Close
  // applies it again. One that cannot be converted is refused before it replaces an earlier one.
  DosError SetDateTime(kirva::DosDateTime stamp) override {
    if (!HostTimeOfStamp(stamp)) return kInvalidFunction;
    stamp_ = stamp;
    return ApplyStamp();
  }

  DosError Close() override {
    if (fd_ < 0) return kOk;
    DosError error = kOk;
    if (stamp_) error = ApplyStamp();
    if (wrote_ || (mapped_written_ && *mapped_written_)) {
      struct stat st {};
      if (fstat(fd_, &st) == 0) StoreKeptBitsOfFile(fd_, st, KeptBitsOfFile(fd_, st) | kAttrArchive);
    }
    if (close(fd_) != 0 && error == kOk) error = DosErrorOfErrno(errno);
    fd_ = -1;
    return error;
  }

 private:
  DosError ApplyStamp() {
    const auto seconds = HostTimeOfStamp(*stamp_);
    if (!seconds) return kInvalidFunction;
    struct timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[0].tv_sec = 0;
    times[1].tv_sec = *seconds;
    times[1].tv_nsec = 0;
    return futimens(fd_, times) == 0 ? kOk : DosErrorOfErrno(errno);
  }

  int fd_;
  std::string host_path_;
  uint32_t position_ = 0;
  bool wrote_ = false;
  std::shared_ptr<bool> mapped_written_;  // set by stores through a mapping of the file
  std::optional<kirva::DosDateTime> stamp_;
};

// The directory a new entry goes into, opened so that the entry is made relative to it: links
// the user made on the way are followed, the last name is looked at on its own.
class HeldDirectory {
 public:
  explicit HeldDirectory(const std::string& host_dir)
      : fd_(open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~HeldDirectory() {
    if (fd_ >= 0) close(fd_);
  }
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_;
};

constexpr int kNewFileFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// A new file under a hidden host name (DOS does not see names starting with a dot) in `dir`.
DosResult<int> CreateHiddenFile(const HeldDirectory& dir, std::string* name) {
  static std::mt19937_64 numbers{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = ".kirva-new-" + std::to_string(getpid()) + "-" + std::to_string(numbers() % 1000000000);
    const int fd = openat(dir.fd(), name->c_str(), kNewFileFlags, 0666);
    if (fd >= 0) return DosResult<int>{fd, kOk};
    if (errno != EEXIST) return Fail<int>(DosErrorOfErrno(errno, kPathNotFound));
  }
  return Fail<int>(kAccessDenied);
}

// A new empty file in place of the symbolic link `name`: the link itself is replaced, its target
// is never opened.
DosResult<int> ReplaceLinkWithNewFile(const HeldDirectory& dir, const std::string& name) {
  std::string hidden;
  const auto created = CreateHiddenFile(dir, &hidden);
  if (!created.ok()) return created;
  if (renameat(dir.fd(), hidden.c_str(), dir.fd(), name.c_str()) != 0) {
    const DosError error = DosErrorOfErrno(errno);
    unlinkat(dir.fd(), hidden.c_str(), 0);
    close(created.value);
    return Fail<int>(error);
  }
  return created;
}

// Opens the file `name` of `dir` new and empty, never through a symbolic link in that name. An
// existing file is emptied in place (it keeps its host name, permissions and links); with
// `only_new` an existing entry of any kind is kAccessDenied; a link is replaced by a new file.
DosResult<int> CreateHostFile(const HeldDirectory& dir, const std::string& name, bool only_new) {
  // Another process may change the entry between the look and the open: look again then.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat st {};
    if (fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (only_new) return Fail<int>(kAccessDenied);
      if (S_ISLNK(st.st_mode)) return ReplaceLinkWithNewFile(dir, name);
      if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return Fail<int>(kAccessDenied);
      const int fd = openat(dir.fd(), name.c_str(), O_RDWR | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) return DosResult<int>{fd, kOk};
      if (errno != ELOOP && errno != ENOENT) return Fail<int>(DosErrorOfErrno(errno, kPathNotFound));
    } else if (errno == ENOENT) {
      const int fd = openat(dir.fd(), name.c_str(), kNewFileFlags, 0666);
      if (fd >= 0) return DosResult<int>{fd, kOk};
      if (errno != EEXIST) return Fail<int>(DosErrorOfErrno(errno, kPathNotFound));
    } else {
      return Fail<int>(DosErrorOfErrno(errno, kPathNotFound));
    }
  }
  return Fail<int>(kAccessDenied);
}

}  // namespace

std::optional<std::string> DosNameInHostDirectory(const std::string& host_dir, std::string_view host_name) {
  const auto listing = ReadHostDirectory(host_dir);
  if (!listing.ok()) return std::nullopt;
  for (const ShortName& entry : listing.value) {
    if (entry.host_name == host_name) return entry.dos_name;
  }
  return std::nullopt;
}

HostDrive::HostDrive(std::string root, DriveData data, bool read_only)
    : root_(std::move(root)), data_(data), read_only_(read_only) {}

// The root has no names, so root_ comes back without a check that it exists. Of A\B\C a missing C
// is kFileNotFound and a missing A or B kPathNotFound, as is an A or B that is a file.
DosResult<std::string> HostDrive::Locate(const DosPath& path) {
  std::string host = root_;
  for (size_t i = 0; i < path.names.size(); ++i) {
    const bool last = i + 1 == path.names.size();
    if (!IsDirectory(host)) return Fail<std::string>(kPathNotFound);
    const auto name = FindHostName(host, path.names[i]);
    if (!name) return Fail<std::string>(last ? kFileNotFound : kPathNotFound);
    host = JoinHost(host, *name);
  }
  return DosResult<std::string>{host, kOk};
}

DosResult<HostDrive::Target> HostDrive::LocateTarget(const DosPath& path) {
  if (path.is_root()) return Fail<Target>(kAccessDenied);
  const auto parent = Locate(path.Parent());
  if (!parent.ok()) return Fail<Target>(kPathNotFound);
  if (!IsDirectory(parent.value)) return Fail<Target>(kPathNotFound);
  const std::string& dos_name = path.names.back();
  if (const auto name = FindHostName(parent.value, dos_name)) {
    return DosResult<Target>{Target{JoinHost(parent.value, *name), true, parent.value, *name, dos_name}, kOk};
  }
  // A name handed out before whose entry is gone names nothing that can be made again.
  if (const auto bound = BoundName(parent.value, dos_name); bound && bound->alias) return Fail<Target>(kAccessDenied);
  // A new entry takes the case the program wrote its name in, where that is the same name.
  const std::string& spelled = path.spelling;
  const bool same_name = !spelled.empty() && NormalizeDosName(spelled) == dos_name;
  const std::string host_name = kirva::Cp437ToUtf8(same_name ? spelled : dos_name);
  return DosResult<Target>{Target{JoinHost(parent.value, host_name), false, parent.value, host_name, dos_name}, kOk};
}

void HostDrive::BindNew(const Target& target) {
  if (!target.exists) BindName(target.directory, target.dos_name, target.host_name);
}

DosResult<std::unique_ptr<BackendFile>> HostDrive::Open(const DosPath& path, uint8_t mode) {
  using R = std::unique_ptr<BackendFile>;
  const auto host = Locate(path);
  if (!host.ok()) return Fail<R>(host.error);
  struct stat st {};
  if (stat(host.value.c_str(), &st) != 0) return Fail<R>(DosErrorOfErrno(errno));
  if (!S_ISREG(st.st_mode)) return Fail<R>(kAccessDenied);
  const uint8_t access = mode & 0x07;
  // Checked here and not left to open, since a privileged host process could open the file in
  // spite of its mode.
  if (access != kOpenRead && (read_only_ || (st.st_mode & S_IWUSR) == 0)) return Fail<R>(kAccessDenied);
  const int flags = access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR;
  const int fd = OpenWithoutAccessTimes(host.value, flags);
  if (fd < 0) return Fail<R>(DosErrorOfErrno(errno));
  return DosResult<R>{std::make_unique<HostFile>(fd, host.value), kOk};
}

DosResult<std::unique_ptr<BackendFile>> HostDrive::Create(const DosPath& path, uint8_t attributes) {
  return CreateFile(path, attributes, false);
}

DosResult<std::unique_ptr<BackendFile>> HostDrive::CreateNew(const DosPath& path, uint8_t attributes) {
  return CreateFile(path, attributes, true);
}

DosResult<std::unique_ptr<BackendFile>> HostDrive::CreateFile(const DosPath& path, uint8_t attributes, bool only_new) {
  using R = std::unique_ptr<BackendFile>;
  if (read_only_) return Fail<R>(kAccessDenied);
  if (attributes & (kAttrDirectory | kAttrVolumeLabel)) return Fail<R>(kAccessDenied);
  const auto target = LocateTarget(path);
  if (!target.ok()) return Fail<R>(target.error);
  if (only_new && target.value.exists) return Fail<R>(kAccessDenied);
  const HeldDirectory dir(target.value.directory);
  if (!dir.ok()) return Fail<R>(DosErrorOfErrno(errno, kPathNotFound));
  const auto fd = CreateHostFile(dir, target.value.host_name, only_new);
  if (!fd.ok()) return Fail<R>(fd.error);
  BindNew(target.value);
  struct stat st {};
  if (fstat(fd.value, &st) == 0) {
    StoreKeptBitsOfFile(fd.value, st, attributes | kAttrArchive);
    if (attributes & kAttrReadOnly) fchmod(fd.value, st.st_mode & 07777 & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH));
  }
  return DosResult<R>{std::make_unique<HostFile>(fd.value, target.value.host_path), kOk};
}

DosError HostDrive::Delete(const DosPath& path) {
  if (read_only_) return kAccessDenied;
  const auto host = Locate(path);
  if (!host.ok()) return host.error;
  struct stat st {};
  if (lstat(host.value.c_str(), &st) != 0) return DosErrorOfErrno(errno);
  if (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return kAccessDenied;
  // Otherwise a later file given the same inode number would inherit these bits.
  FallbackAttributes().erase({st.st_dev, st.st_ino});
  return unlink(host.value.c_str()) == 0 ? kOk : DosErrorOfErrno(errno);
}

DosError HostDrive::Rename(const DosPath& from, const DosPath& to) {
  if (read_only_) return kAccessDenied;
  const auto source = Locate(from);
  if (!source.ok()) return source.error;
  const auto target = LocateTarget(to);
  if (!target.ok()) return target.error;
  if (target.value.exists) return kAccessDenied;
  // Never over an entry that appeared since the look (a link planted meanwhile); a file system
  // that cannot promise that gets a plain rename.
  if (renameat2(AT_FDCWD, source.value.c_str(), AT_FDCWD, target.value.host_path.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return errno == EEXIST ? kAccessDenied : DosErrorOfErrno(errno);
    if (rename(source.value.c_str(), target.value.host_path.c_str()) != 0) return DosErrorOfErrno(errno);
  }
  BindNew(target.value);
  return kOk;
}

// Locates both ends for Replace and Link; an existing target is reported and not refused, since
// the two treat it differently.
DosResult<HostDrive::Move> HostDrive::LocateMove(const DosPath& from, const DosPath& to) {
  if (read_only_) return Fail<Move>(kAccessDenied);
  const auto source = Locate(from);
  if (!source.ok()) return Fail<Move>(source.error);
  const auto target = LocateTarget(to);
  if (!target.ok()) return Fail<Move>(target.error);
  return DosResult<Move>{Move{source.value, target.value}, kOk};
}

DosError HostDrive::Replace(const DosPath& from, const DosPath& to) {
  const auto move = LocateMove(from, to);
  if (!move.ok()) return move.error;
  const Target& target = move.value.target;
  struct stat st {};
  if (target.exists) {
    // A symbolic link under the name is replaced itself; its target is left alone.
    if (lstat(target.host_path.c_str(), &st) != 0) return DosErrorOfErrno(errno);
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return kAccessDenied;
    if (S_ISREG(st.st_mode)) FallbackAttributes().erase({st.st_dev, st.st_ino});
  }
  if (rename(move.value.source.c_str(), target.host_path.c_str()) != 0) return DosErrorOfErrno(errno);
  BindNew(target);
  // The new name on the disk too, so that a crash finds the old file or the new one there.
  if (const int dir = open(target.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return kOk;
}

DosError HostDrive::Link(const DosPath& from, const DosPath& to) {
  const auto move = LocateMove(from, to);
  if (!move.ok()) return move.error;
  if (move.value.target.exists) return kAccessDenied;
  struct stat st {};
  if (lstat(move.value.source.c_str(), &st) != 0) return DosErrorOfErrno(errno);
  // A symbolic link or a directory gets no second name here: a caller copies the file instead.
  if (!S_ISREG(st.st_mode)) return kInvalidFunction;
  if (link(move.value.source.c_str(), move.value.target.host_path.c_str()) != 0) {
    // A file system without hard links (a FAT stick) or one that refuses this one: a caller
    // copies the file instead.
    if (errno == EPERM || errno == EXDEV || errno == EMLINK || errno == ENOTSUP || errno == EOPNOTSUPP) {
      return kInvalidFunction;
    }
    return DosErrorOfErrno(errno);
  }
  BindNew(move.value.target);
  return kOk;
}

DosError HostDrive::CopyAccess(const DosPath& from, const DosPath& to) {
  if (read_only_) return kAccessDenied;
  const auto source = Locate(from);
  if (!source.ok()) return source.error;
  const auto target = Locate(to);
  if (!target.ok()) return target.error;
  struct stat st {};
  if (lstat(source.value.c_str(), &st) != 0) return DosErrorOfErrno(errno);
  if (!S_ISREG(st.st_mode)) return kOk;  // a link being replaced gives nothing to copy
  const int fd = open(target.value.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return DosErrorOfErrno(errno);
  struct stat now {};
  DosError error = fstat(fd, &now) == 0 ? kOk : DosErrorOfErrno(errno);
  // The owner where the host lets us give it (an ordinary user can give only a group of theirs),
  // then the permissions, which a change of owner may have cut.
  if (error == kOk && (now.st_uid != st.st_uid || now.st_gid != st.st_gid) && fchown(fd, st.st_uid, st.st_gid) != 0) {
    [[maybe_unused]] const int ignored = fchown(fd, uid_t(-1), st.st_gid);
  }
  if (error == kOk && fchmod(fd, st.st_mode & 0777) != 0) error = DosErrorOfErrno(errno);
  close(fd);
  return error;
}

bool HostDrive::AcceptsNewEntries(const DosPath& directory) {
  if (read_only_) return false;
  const auto host = Locate(directory);
  return host.ok() && IsDirectory(host.value) && access(host.value.c_str(), W_OK | X_OK) == 0;
}

DosError HostDrive::MakeDirectory(const DosPath& path) {
  if (read_only_) return kAccessDenied;
  const auto target = LocateTarget(path);
  if (!target.ok()) return target.error;
  if (target.value.exists) return kAccessDenied;
  if (mkdir(target.value.host_path.c_str(), 0777) != 0) return DosErrorOfErrno(errno, kPathNotFound);
  BindNew(target.value);
  return kOk;
}

DosError HostDrive::RemoveDirectory(const DosPath& path) {
  if (read_only_ || path.is_root()) return kAccessDenied;
  const auto host = Locate(path);
  if (!host.ok()) return kPathNotFound;
  if (!IsDirectory(host.value)) return kPathNotFound;
  return rmdir(host.value.c_str()) == 0 ? kOk : DosErrorOfErrno(errno, kPathNotFound);
}

DosResult<uint8_t> HostDrive::GetAttributes(const DosPath& path) {
  const auto host = Locate(path);
  if (!host.ok()) return Fail<uint8_t>(host.error);
  struct stat st {};
  if (stat(host.value.c_str(), &st) != 0) return Fail<uint8_t>(DosErrorOfErrno(errno));
  return DosResult<uint8_t>{AttributesOf(host.value, st), kOk};
}

DosError HostDrive::SetAttributes(const DosPath& path, uint8_t attributes) {
  if (read_only_) return kAccessDenied;
  if (attributes & (kAttrDirectory | kAttrVolumeLabel)) return kAccessDenied;
  const auto host = Locate(path);
  if (!host.ok()) return host.error;
  struct stat st {};
  if (stat(host.value.c_str(), &st) != 0) return DosErrorOfErrno(errno);
  StoreKeptBits(host.value, st, attributes);
  // A directory's mode is left alone: without write permission the host would refuse new entries
  // in it.
  if (S_ISDIR(st.st_mode)) return kOk;
  return SetReadOnly(host.value, st, (attributes & kAttrReadOnly) != 0);
}

DosResult<std::vector<DirEntry>> HostDrive::List(const DosPath& directory) {
  using R = std::vector<DirEntry>;
  const auto host = Locate(directory);
  if (!host.ok() || !IsDirectory(host.value)) return Fail<R>(kPathNotFound);
  const auto listing = ReadHostDirectory(host.value);
  if (!listing.ok()) return Fail<R>(listing.error);
  R entries;
  // The root of a DOS drive has no . and .. entries. Elsewhere both carry the time of the
  // directory itself.
  if (!directory.is_root()) {
    struct stat st {};
    if (stat(host.value.c_str(), &st) == 0) {
      const DirEntry dot{".", kAttrDirectory, StampOfHostTime(st.st_mtime), 0};
      entries.push_back(dot);
      DirEntry dotdot = dot;
      dotdot.name = "..";
      entries.push_back(dotdot);
    }
  }
  for (const ShortName& entry : listing.value) {
    const std::string path = JoinHost(host.value, entry.host_name);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) continue;  // a dangling link is not an entry
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    // DOS sizes have 32 bits: a host file of 5 GB shows as 4294967295 bytes.
    const uint32_t size = S_ISDIR(st.st_mode) ? 0 : uint32_t(std::min<off_t>(st.st_size, 0xFFFFFFFF));
    entries.push_back(DirEntry{entry.dos_name, AttributesOf(path, st), StampOfHostTime(st.st_mtime), size});
  }
  return DosResult<R>{std::move(entries), kOk};
}

DosResult<DiskSpace> HostDrive::FreeSpace() { return FreeSpaceAt(DosPath{}); }

DosResult<DiskSpace> HostDrive::FreeSpaceAt(const DosPath& directory) {
  // The nearest existing directory on the way is where the file system is asked.
  DosPath place = directory;
  std::string host = root_;
  for (;;) {
    const auto located = Locate(place);
    if (located.ok() && IsDirectory(located.value)) {
      host = located.value;
      break;
    }
    // Each round drops one name, so the loop ends at the root at the latest; host is then still
    // root_, and statvfs reports what is wrong with it.
    if (place.is_root()) break;
    place = place.Parent();
  }
  struct statvfs vfs {};
  if (statvfs(host.c_str(), &vfs) != 0) return Fail<DiskSpace>(DosErrorOfErrno(errno, kDriveNotReady));
  DiskSpace space;
  // f_bavail leaves out blocks reserved for the superuser. A read-only drive reports no free
  // space, as nothing can be written to it.
  space.free_bytes = read_only_ ? 0 : uint64_t(vfs.f_bavail) * vfs.f_frsize;
  space.total_bytes = uint64_t(vfs.f_blocks) * vfs.f_frsize;
  // Fixed values that make clusters of 32768 bytes, whatever the host's block size is; the byte
  // counts above are not rounded to them.
  space.bytes_per_sector = 512;
  space.sectors_per_cluster = 64;
  return DosResult<DiskSpace>{space, kOk};
}

DosResult<DriveData> HostDrive::GetDriveData() {
  // A root directory that is gone counts as a drive without a disk.
  if (!IsDirectory(root_)) return Fail<DriveData>(kDriveNotReady);
  return DosResult<DriveData>{data_, kOk};
}

std::optional<std::string> HostDrive::HostPath(const DosPath& path) {
  const auto host = Locate(path);
  if (!host.ok()) return std::nullopt;
  return host.value;
}

}  // namespace dos
