#include "platform/dos/file_save.h"

#include <random>
#include <vector>

#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_entries.h"

namespace dos {

namespace {

constexpr int kNameTries = 200;
constexpr uint8_t kCopiedBits = kAttrHidden | kAttrSystem;

// Calls `make` with free-looking names of `directory` until it does not answer kAccessDenied
// (the name is taken); the name made is left in `name`.
template <typename Make>
DosError WithFreeName(const std::string& directory, std::string* name, Make make) {
  static std::mt19937 numbers{std::random_device{}()};
  DosError error = kAccessDenied;
  for (int attempt = 0; attempt < kNameTries && error == kAccessDenied; ++attempt) {
    const std::string number = std::to_string(10000 + numbers() % 90000);
    *name = directory + "~KS" + number + ".$$$";
    error = make(*name);
  }
  if (error != kOk) name->clear();
  return error;
}

// Copies the file `from` into the new file `to`, flushed, and checks that it holds as many bytes.
DosError CopyInto(const std::string& from, File& to) {
  File source;
  if (const DosError e = source.Open(from, kOpenRead); e != kOk) return e;
  const auto size = source.Size();
  if (!size.ok()) return size.error;
  std::vector<uint8_t> chunk(32768);
  uint64_t copied = 0;
  for (;;) {
    const auto read = source.Read(chunk);
    if (!read.ok()) return read.error;
    if (read.value == 0) break;
    const auto written = to.Write({chunk.data(), read.value});
    if (!written.ok()) return written.error;
    if (written.value != read.value) return kDiskFull;
    copied += read.value;
  }
  if (copied != size.value) return kDiskFull;
  if (const DosError e = to.Commit(); e != kOk) return e;
  return to.Close();
}

// A second name in `directory` for the file `from`: a link where the drive gives one, else a
// checked copy. The name is left in `name` (empty on failure).
DosError Duplicate(const std::string& from, const std::string& directory, std::string* name) {
  const DosError linked = WithFreeName(directory, name, [&](const std::string& n) { return LinkFile(from, n); });
  if (linked != kInvalidFunction) return linked;
  File copy;
  const DosError created = WithFreeName(directory, name, [&](const std::string& n) { return copy.CreateNew(n); });
  if (created != kOk) return created;
  const DosError copied = CopyInto(from, copy);
  if (copied != kOk) {
    copy.Close();
    DeleteFile(*name);
    name->clear();
  }
  return copied;
}

// The names made here are never read-only: a plain delete removes them.
void Remove(std::string* name) {
  if (name->empty()) return;
  DeleteFile(*name);
  name->clear();
}

bool SamePlace(std::string_view a, std::string_view b) {
  const auto full_a = FullPath(a);
  const auto full_b = FullPath(b);
  return full_a.ok() && full_b.ok() && full_a.value == full_b.value;
}

}  // namespace

DosError FileSave::Begin(std::string_view path) {
  Abandon();
  target_ = std::string(path);
  if (IsDevicePath(path)) {
    device_ = true;
    return file_.Open(path, kOpenWrite);
  }
  const auto full = FullPath(path);
  if (!full.ok()) return full.error;
  const auto attributes = GetFileAttributes(path);
  if (attributes.ok() && (attributes.value & (kAttrDirectory | kAttrVolumeLabel | kAttrReadOnly)) != 0) {
    return kAccessDenied;
  }
  if (!attributes.ok() && attributes.error != kFileNotFound) return attributes.error;
  directory_ = full.value.substr(0, full.value.rfind('\\') + 1);
  return WithFreeName(directory_, &temporary_, [&](const std::string& name) { return file_.CreateNew(name); });
}

DosResult<uint32_t> FileSave::Write(std::span<const uint8_t> data) {
  if (!device_ && temporary_.empty()) return Fail<uint32_t>(kInvalidHandle);
  return file_.Write(data);
}

DosError FileSave::Commit(std::string_view backup_path) {
  if (device_) {
    device_ = false;
    return file_.Close();
  }
  if (temporary_.empty()) return kInvalidHandle;
  DosError error = file_.Commit();
  if (const DosError closed = file_.Close(); error == kOk) error = closed;
  const auto old = GetFileAttributes(target_);
  if (error == kOk && old.ok()) {
    error = SetFileAttributes(temporary_, uint8_t((old.value & kCopiedBits) | kAttrArchive));
    if (error == kOk) error = CopyFileAccess(target_, temporary_);
  }
  // The old file under the backup name, the older backup kept aside until the new file is in
  // place, so that a failure can put it back. A read-only older backup is the user's to keep: it
  // stays and gets no successor.
  std::string kept_old, kept_backup;
  const std::string backup_name(backup_path);
  const auto older = backup_name.empty() ? DosResult<uint8_t>{0, kFileNotFound} : GetFileAttributes(backup_name);
  const bool backup_was_there = older.ok();
  const bool backup = error == kOk && old.ok() && !backup_name.empty() && !SamePlace(backup_name, target_) &&
                      !(backup_was_there && (older.value & kAttrReadOnly) != 0);
  if (backup) {
    if (backup_was_there && (older.value & (kAttrDirectory | kAttrVolumeLabel)) != 0) error = kAccessDenied;
    if (error == kOk) error = Duplicate(target_, directory_, &kept_old);
    if (error == kOk && backup_was_there) error = Duplicate(backup_name, directory_, &kept_backup);
    if (error == kOk) error = ReplaceFile(kept_old, backup_name);
    if (error == kOk) kept_old.clear();
  }
  if (error == kOk) error = ReplaceFile(temporary_, target_);
  if (error == kOk) {
    temporary_.clear();
  } else if (backup && kept_old.empty()) {
    // The backup name was changed already: the older backup goes back (or the new one away).
    if (backup_was_there) {
      if (ReplaceFile(kept_backup, backup_name) == kOk) kept_backup.clear();
    } else {
      DeleteFile(backup_name);
    }
  }
  Remove(&kept_old);
  Remove(&kept_backup);
  Abandon();
  return error;
}

void FileSave::Abandon() {
  if (file_.is_open()) file_.Close();
  device_ = false;
  Remove(&temporary_);
}

DosError SaveFile(std::string_view path, std::span<const uint8_t> content, std::string_view backup_path) {
  FileSave save;
  if (const DosError e = save.Begin(path); e != kOk) return e;
  if (!content.empty()) {
    const auto written = save.Write(content);
    if (!written.ok()) return written.error;
    if (written.value != content.size()) return kDiskFull;
  }
  return save.Commit(backup_path);
}

}  // namespace dos
