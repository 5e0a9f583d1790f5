// The floppy formatting engine: formats and verifies every track of a disk through the BIOS
// diskette services, marks bad clusters, and writes the boot sector, two FAT copies and a root
// directory with the volume label.
//
// Media types 1 = 360 KB, 2 = 1.2 MB, 3 = 720 KB, 4 = 1.44 MB (the BIOS drive-type numbers).
// The result is 0 on success, a BIOS disk status 1 to 128, or one of FormatResult's codes.
// The progress callback always gets phase 4 with the result, except when drive or media type
// are rejected before anything starts. Changes to the diskette parameter table stay.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/disk/dir_entry.h"
#include "platform/disk/floppy_bios.h"

namespace kirva::backup {

namespace FormatResult {
inline constexpr uint8_t kOk = 0;
inline constexpr uint8_t kAborted = 250;
inline constexpr uint8_t kInvalidMediaType = 251;   // DASD type 0: not in this drive
inline constexpr uint8_t kTooManyBadSectors = 252;
inline constexpr uint8_t kDiskBad = 253;            // bad system area, or it could not be written
inline constexpr uint8_t kInvalidDriveOrType = 254;
inline constexpr uint8_t kNoMemory = 255;
}  // namespace FormatResult

namespace FormatPhase {
inline constexpr int kStart = 0;
inline constexpr int kFormatting = 1;
inline constexpr int kVerifying = 2;
inline constexpr int kWritingSystem = 3;
inline constexpr int kFinished = 4;  // first argument = result code; the answer is ignored
}  // namespace FormatPhase

// (track or result, highest track number, phase) -> true to abort.
using FormatProgress = std::function<bool(int trackOrResult, int highestTrack, int phase)>;

// The 20-byte record of a media type 1 to 4: size code (0), sectors per track (1), highest
// track (2), sectors per FAT (3), root directory sectors (4), media descriptor (5), the
// 14 parameter-block bytes from sectors per cluster to the head count's low byte (6 to 19).
using MediaRecord = std::array<uint8_t, 20>;
const MediaRecord& MediaRecordOf(int mediaType);
// Format gap length written into the diskette parameter table for a media type 1 to 4.
uint8_t FormatGapLength(int mediaType);

// What the engine needs of the machine besides the BIOS calls.
struct FormatMachine {
  disk::FloppyBios* bios = nullptr;
  int dosMajorVersion = 5;
  uint32_t largestFreeBlock = 0x7FFFFFFF;
  std::function<DosDateTime()> now;  // stamp of the label entry
};

// The machine of the running program: the shared BIOS and the DOS layer's figures.
FormatMachine CurrentFormatMachine();
// The BIOS drive type (function 08h) of floppy drive `drive` (0 = A:) of the running program,
// 0 when there is none: the media type at which a drive formats its own highest capacity.
uint8_t FloppyDriveType(int drive);

uint8_t FormatFloppy(int drive, int mediaType, bool verify, int badSectorLimit, std::string_view label,
                     const FormatProgress& progress);
uint8_t FormatFloppyOn(FormatMachine& machine, int drive, int mediaType, bool verify, int badSectorLimit,
                       std::string_view label, const FormatProgress& progress);

}  // namespace kirva::backup
