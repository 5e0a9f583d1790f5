// Directory entries by path: delete, rename, and attributes. DOS rules: a read-only file cannot
// be deleted (kAccessDenied); rename stays on one drive (kNotSameDevice) and does not overwrite
// (kAccessDenied); the directory and label bits cannot be set.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/drive_backend.h"

namespace dos {

DosError DeleteFile(std::string_view path);
DosError RenameFile(std::string_view from, std::string_view to);
DosResult<uint8_t> GetFileAttributes(std::string_view path);
DosError SetFileAttributes(std::string_view path, uint8_t attributes);

}  // namespace dos
