// Saving a whole file so that the file it replaces is never lost. The new content goes into a
// new file beside the old one (a free name ~KSnnnnn.$$$ of the same directory, made with
// O_CREAT|O_EXCL|O_NOFOLLOW); Commit flushes it to the disk, gives it the old file's owner,
// permissions and hidden/system bits, keeps the old file as the backup name when asked (a second
// name for it where the drive can give one, else a copy read back to its size, put in place of
// an older backup in one step) and only then puts the new file in place of the old in one step.
// Whatever fails on the way leaves the old file and its backup exactly as they were, removes the
// new file and returns the DOS error. The replaced name keeps its host spelling; a symbolic link
// under it is itself replaced, never written through. A device name (LPT1, PRN, NUL where no
// file of that name exists) is written straight to the device.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/dos_files.h"

namespace dos {

class FileSave {
 public:
  FileSave() = default;
  // An unfinished save is abandoned: the old file stays.
  ~FileSave() { Abandon(); }
  FileSave(const FileSave&) = delete;
  FileSave& operator=(const FileSave&) = delete;

  // Starts a save of `path`. A read-only file, a directory or a missing directory on the way:
  // the DOS error, and nothing is made.
  DosError Begin(std::string_view path);
  // Writes at the end of the new content; a full disk writes what fits and reports kDiskFull.
  DosResult<uint32_t> Write(std::span<const uint8_t> data);
  // Puts the new content in place; with `backup_path` (not the path itself) the old file is kept
  // under that name first, replacing an older one. A path that held no file gets no backup.
  DosError Commit(std::string_view backup_path = {});
  // Drops the new content; the old file and its backup stay as they were.
  void Abandon();

 private:
  std::string target_;
  std::string directory_;  // the full DOS path of the target's directory, with its backslash
  std::string temporary_;  // the new content's name until it is in place
  File file_;
  bool device_ = false;
};

// Begin, Write and Commit in one call.
DosError SaveFile(std::string_view path, std::span<const uint8_t> content, std::string_view backup_path = {});

}  // namespace dos
