// Result codes of the floppy file system, numbered as the DOS extended errors.
//
// 2 to 18 are the errors of file functions; 19 to 31 are the critical disk errors (19 + the
// critical error number 0 to 12), which a DOS layer turns into its critical-error path.
#pragma once

#include <cstdint>

namespace kirva::disk {

enum class FatStatus : uint16_t {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidAccess = 12,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kWriteProtected = 19,
  kNotReady = 21,
  kCrcError = 23,
  kSeekError = 25,
  kUnknownMedia = 26,
  kSectorNotFound = 27,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,
  kInvalidDiskChange = 34,
  kFileExists = 80,
};

inline bool IsCriticalError(FatStatus s) {
  const auto v = static_cast<uint16_t>(s);
  return v >= 19 && v <= 31;
}

}  // namespace kirva::disk
