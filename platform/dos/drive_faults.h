// Faults a test can put on a drive, to see how the engines above take a failing disk. One
// mechanism for all: set a DriveFaults on a letter and every DOS call on that drive goes through
// it, whatever backend serves the drive; files already open on the drive see it too.
// - full_after_bytes: the disk fills after that many more bytes are written (a write then writes
//   what fits and returns kDiskFull; free space shrinks with every write);
// - write_protected: every change fails with the critical error kWriteProtected (150);
// - not_ready: every call fails with kDriveNotReady (152), as an empty drive;
// - unformatted: every call fails with kGeneralFailure (162);
// - bad_byte: a read or write of a file that covers that byte offset fails with kCrcError (154).
// Critical errors go through the critical-error prompt like real ones.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/dos/dos_error.h"

namespace dos {

struct DriveFaults {
  std::optional<uint64_t> full_after_bytes;
  bool write_protected = false;
  bool not_ready = false;
  bool unformatted = false;
  std::optional<uint32_t> bad_byte;

  static DriveFaults FullAfter(uint64_t bytes) {
    DriveFaults f;
    f.full_after_bytes = bytes;
    return f;
  }
  static DriveFaults WriteProtected() {
    DriveFaults f;
    f.write_protected = true;
    return f;
  }
  static DriveFaults NotReady() {
    DriveFaults f;
    f.not_ready = true;
    return f;
  }
  static DriveFaults Unformatted() {
    DriveFaults f;
    f.unformatted = true;
    return f;
  }
  static DriveFaults BadByte(uint32_t offset) {
    DriveFaults f;
    f.bad_byte = offset;
    return f;
  }
};

// kInvalidDrive for a letter not in the table.
DosError SetDriveFaults(char letter, const DriveFaults& faults);
void ClearDriveFaults(char letter);

// A call made at the start of every path resolution of the DOS layer (opening, creating,
// deleting, renaming, attributes, searches, directories), or none when null: for tests that
// change the host under a running program at an exact moment (the n-th resolution).
void SetResolutionHook(std::function<void()> hook);

}  // namespace dos
