// What a progress report says the engine is doing: the first argument of every progress
// report, shown by name on the progress dialog's Action line.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kirva {

enum class ProgressAction : uint8_t {
  kReading = 0,        // before every read of source or compressed data
  kCompressing = 1,    // after every read of source data (backup)
  kDecompressing = 2,  // after every read of compressed data (restore)
  kWriting = 3,        // before every write of compressed or restored data
  kErasing = 4,        // before deleting each file of a disk being erased
  kRemovingDir = 5,    // never reported
  kFormatting = 6,     // while a disk is formatted
  kDone = 7,           // after each file is complete
};

inline constexpr std::array<std::string_view, 8> kProgressActionNames = {
    "Reading", "Compressing", "Decompressing", "Writing",
    "Erasing", "Removing Dir", "Formatting",   "Done"};

inline std::string_view ProgressActionName(ProgressAction action) {
  return kProgressActionNames[static_cast<uint8_t>(action) % kProgressActionNames.size()];
}

// The counters a report shows: the set's total, then the engine's second and third counter
// (backup: uncompressed read, compressed written; restore: compressed read, uncompressed
// written).
struct ProgressCounters {
  int32_t total = 0;
  int32_t second = 0;
  int32_t third = 0;
};

}  // namespace kirva
