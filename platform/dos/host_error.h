// Host (errno) failures turned into the DOS error numbers the tools show: a missing entry is
// "file not found" or "path not found" as the caller says, a refused change "access denied",
// a full disk 101, a device fault "general failure".
#pragma once

#include "platform/dos/dos_error.h"

namespace dos {

DosError DosErrorOfErrno(int host_errno, DosError when_missing = kFileNotFound);

}  // namespace dos
