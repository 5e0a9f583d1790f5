// The scan of a version-1 record file name.DAT: every live record (a chain of slots, read straight
// from the data file, the index unused) goes to a converter in slot order. An unreadable record
// is dumped raw into name.MSG and skipped; it never fails the scan. The finished file goes to the
// caller's consume action: name.DAT after a successful scan, name.IDX after a failed one (name.DAT
// then stays). The default action deletes the file.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace kirva::conversion {

// Receives one stored version-1 record (bytes 0..3 the live marker, byte 4 its kind, its exact
// length); returns whether it took the record. The span is valid only during the call.
using RecordConverter = std::function<bool(std::span<const std::uint8_t> record)>;

// What to do with a version-1 file the scan is finished with (its DOS name, e.g. "MEM_ADD.DAT").
// The file is closed when this is called; a failure of the action does not change the result.
using ConsumeFile = std::function<void(const std::string& file_name)>;

// Error codes of the scan besides those of the data file's open and reads.
inline constexpr std::uint16_t kScanNoMemory = 10411;          // no memory for the buffers
inline constexpr std::uint16_t kScanSlotTooLong = 10412;       // slot length above 65520
inline constexpr std::uint16_t kScanDumpErrorBase = 9500;      // + the error writing name.MSG
inline constexpr std::int32_t kScanLinkLimit = 2048;           // continuation slots per record

struct ScanCounts {
  std::int32_t records = 0;     // records handed to the converter
  std::int32_t taken = 0;       // of them, those it took
  std::int32_t unreadable = 0;  // records dumped to name.MSG
};

struct ScanOptions {
  // Empty: delete the file (dos::DeleteFile, errors ignored).
  ConsumeFile consume;
  // When set, filled with the counts of the scan (also on failure).
  ScanCounts* counts = nullptr;
};

// Scans name.DAT (`name` without extension, a DOS path of at most 192 characters) whose slots
// are `slot_length` bytes. Returns 0 on success, else the error code: 10411, 10412, the engine
// code of the open or of a read of the data file (e.g. 9903 file not found), or 9500 plus the
// DOS error of a failed write of name.MSG.
std::uint16_t ScanRecordFile(const std::string& name, std::uint32_t slot_length,
                             const RecordConverter& converter, const ScanOptions& options = {});

}  // namespace kirva::conversion
