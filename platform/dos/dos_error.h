// DOS error numbers as the tools show them, and the result type of every DOS service here.
// 1..18 are DOS function errors, 100..106 run-time file errors (101: the disk is full), 150..162
// critical errors (150 + the critical code: 150 write protected, 152 drive not ready, 162 general
// failure). Every call returns a DosError or a DosResult; nothing in this layer throws or aborts.
#pragma once

#include <cstdint>

namespace dos {

using DosError = uint16_t;

inline constexpr DosError kOk = 0;
inline constexpr DosError kInvalidFunction = 1;
inline constexpr DosError kFileNotFound = 2;
inline constexpr DosError kPathNotFound = 3;
inline constexpr DosError kTooManyOpenFiles = 4;
inline constexpr DosError kAccessDenied = 5;
inline constexpr DosError kInvalidHandle = 6;
inline constexpr DosError kInsufficientMemory = 8;
inline constexpr DosError kInvalidAccess = 12;
inline constexpr DosError kInvalidDrive = 15;
inline constexpr DosError kRemoveCurrentDirectory = 16;
inline constexpr DosError kNotSameDevice = 17;
inline constexpr DosError kNoMoreFiles = 18;
inline constexpr DosError kDiskRead = 100;
inline constexpr DosError kDiskFull = 101;  // run-time "disk write error": fewer bytes written

// Critical errors: 150 + the critical code 0..12.
inline constexpr DosError kCriticalBase = 150;
inline constexpr DosError kWriteProtected = 150;
inline constexpr DosError kUnknownUnit = 151;
inline constexpr DosError kDriveNotReady = 152;
inline constexpr DosError kCrcError = 154;
inline constexpr DosError kSeekError = 156;
inline constexpr DosError kSectorNotFound = 158;
inline constexpr DosError kOutOfPaper = 159;
inline constexpr DosError kWriteFault = 160;
inline constexpr DosError kReadFault = 161;
inline constexpr DosError kGeneralFailure = 162;

constexpr bool IsCriticalError(DosError e) { return e >= 150 && e <= 162; }

// A value and the error of the call that made it; the value is meaningful when ok(), and also
// where a call says so (a write that filled the disk reports the bytes it did write).
template <typename T>
struct DosResult {
  T value{};
  DosError error = kOk;
  bool ok() const { return error == kOk; }
};

template <typename T>
DosResult<T> Fail(DosError error) {
  return DosResult<T>{T{}, error};
}

}  // namespace dos
