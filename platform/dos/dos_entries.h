// Directory entries by path: delete, rename, replace, and attributes. DOS rules: a read-only file
// cannot be deleted (kAccessDenied); rename stays on one drive (kNotSameDevice) and does not
// overwrite (kAccessDenied); the directory and label bits cannot be set. ReplaceFile is the one
// way to put a file in place of another: on a host directory in a single step, so the name
// always holds the old or the new file.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/drive_backend.h"

namespace dos {

DosError DeleteFile(std::string_view path);
DosError RenameFile(std::string_view from, std::string_view to);
// Puts `from` in place of `to` (a file, read-only or not, or missing); same drive as RenameFile.
DosError ReplaceFile(std::string_view from, std::string_view to);
// A second name `to` for the existing file `from` on the same drive, where the drive can give
// one (host directories); kInvalidFunction where it cannot.
DosError LinkFile(std::string_view from, std::string_view to);
// Gives the file `to` the host owner and permissions of the file `from` (same drive), as a file
// that takes the place of `from` should keep them; nothing on drives that keep none.
DosError CopyFileAccess(std::string_view from, std::string_view to);
DosResult<uint8_t> GetFileAttributes(std::string_view path);
DosError SetFileAttributes(std::string_view path, uint8_t attributes);

}  // namespace dos
