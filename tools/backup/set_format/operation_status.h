// The operation status of the backup and restore engines: one 16-bit code, 0 for no error.
// Codes fall into classes (0; 1-99; 100-149; 150-199; 200-255; 256 and above) and a newly
// reported code replaces the current one only when its class is higher, so the first error of
// the highest class wins. Reporting 0 changes nothing; only Clear sets the status back to 0.
#pragma once

#include <cstdint>

namespace kirva {

// The procedures' own codes shared by the format and compression layers.
inline constexpr uint16_t kStatusLowMemory = 1001;
inline constexpr uint16_t kStatusUserQuit = 1002;
inline constexpr uint16_t kStatusSetIncomplete = 1005;     // restore: complete flag 0
inline constexpr uint16_t kStatusCompressionFailed = 1007; // implode or explode failed
// The same code where a reader finds a set that its backup cannot have written.
inline constexpr uint16_t kStatusSetCorrupt = kStatusCompressionFailed;
inline constexpr uint16_t kStatusBadCheckSum = 1008;       // restore
// Backup: a file, or all files together, of 2 GB or more; the set's sizes are longs.
inline constexpr uint16_t kStatusTooLarge = 1011;
// Turbo Pascal's run-time error for a write that does not go through, as a full disk gives.
inline constexpr uint16_t kDosDiskWriteError = 101;

class OperationStatus {
 public:
  static int ClassOf(uint16_t code);

  void Report(uint16_t code) {
    if (ClassOf(code) > ClassOf(code_)) code_ = code;
  }
  void Clear() { code_ = 0; }
  uint16_t code() const { return code_; }
  bool ok() const { return code_ == 0; }

 private:
  uint16_t code_ = 0;
};

}  // namespace kirva
