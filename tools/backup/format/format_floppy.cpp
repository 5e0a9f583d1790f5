/*
 * Formats a floppy track by track, then writes the system area from buffers in memory.
 * FormatFloppyOn checks its arguments, reports start and finish, and makes one Formatter whose Run
 * checks the drive and the memory, sets the drive up and works through the tracks. Verification
 * enters bad clusters in the in-memory FAT, so the FAT can be written only after the last track.
 * The boot sector goes first, then both FAT copies and the root directory.
 */
#include "tools/backup/format/format_floppy.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "common/byte_fields.h"
#include "tools/backup/format/boot_loader.h"

namespace kirva::backup {
namespace {

using disk::AddressField;
using disk::FloppyBios;

// Two-byte values are low byte first: D0h, 02h in the first row is 720 sectors, 40 tracks x 2
// heads x 9. Sectors per track, sectors per FAT and the media byte stand in each row twice, for
// this code and for the parameter block, and must agree.
constexpr std::array<MediaRecord, 4> kMediaRecords{{
    {2, 9, 39, 2, 7, 0xFD, 2, 1, 0, 2, 112, 0, 0xD0, 0x02, 0xFD, 2, 0, 9, 0, 2},
    {2, 15, 79, 7, 14, 0xF9, 1, 1, 0, 2, 224, 0, 0x60, 0x09, 0xF9, 7, 0, 15, 0, 2},
    {2, 9, 79, 3, 7, 0xF9, 2, 1, 0, 2, 112, 0, 0xA0, 0x05, 0xF9, 3, 0, 9, 0, 2},
    {2, 18, 79, 9, 14, 0xF0, 1, 1, 0, 2, 224, 0, 0x40, 0x0B, 0xF0, 9, 0, 18, 0, 2},
}};
constexpr std::array<uint8_t, 4> kGapLengths{80, 84, 108, 108};

// DASD type by media type and change line (column 0: none, 1: present); 0 = not allowed.
constexpr uint8_t kDasdTypes[4][2] = {{1, 2}, {0, 3}, {0, 4}, {0, 4}};

// Nine sectors, the largest FAT in the records; smaller media use only the front of it.
constexpr size_t kFatImageBytes = 4608;
// 18 address fields of four bytes, enough for the longest track in the records.
constexpr size_t kAddressFieldBytes = 72;
constexpr size_t kBootSectorBytes = 512;
constexpr int kRetries = 3;

// The high-density drives (2 and 4) also take the lower capacity of their size. Type 0, used when
// there is no drive, takes nothing.
bool DriveTakes(uint8_t driveType, int mediaType) {
  switch (driveType) {
    case 1: return mediaType == 1;
    case 2: return mediaType == 1 || mediaType == 2;
    case 3: return mediaType == 3;
    case 4: return mediaType == 3 || mediaType == 4;
    default: return false;
  }
}

// One object serves one run. It keeps references to the machine, its BIOS and the callback, and a
// view of the label, so these must outlive it, and the BIOS pointer must be checked before it is
// built.
class Formatter {
 public:
  Formatter(FormatMachine& m, int drive, int mediaType, bool verify, int limit, std::string_view label,
            const FormatProgress& progress)
      : machine_(m), bios_(*m.bios), drive_(drive), media_(MediaRecordOf(mediaType)), mediaType_(mediaType),
        verify_(verify), limit_(limit), label_(label), progress_(progress) {}

  uint8_t Run();  // steps 3 to 13

 private:
  int SectorsPerTrack() const { return media_[1]; }
  int HighestTrack() const { return media_[2]; }
  int SectorsPerFat() const { return media_[3]; }
  int RootSectors() const { return media_[4]; }
  int SectorsPerCluster() const { return media_[6]; }
  bool Abort(int track, int phase) { return progress_ && progress_(track, HighestTrack(), phase); }

  template <typename Op>
  uint8_t WithRetries(Op op) {
    uint8_t status = 0;
    // The drive is reset after each failed try, the last included, and the status of the last try
    // is returned. VerifyTrack lowers retries_ for a while, so the count is not fixed.
    for (int attempt = 0; attempt < retries_; ++attempt) {
      status = op();
      if (status == 0) break;
      bios_.Reset(drive_);
    }
    return status;
  }
  void BuildBootSector();
  uint8_t PrepareAtMachine();
  uint8_t FormatTrack(int track);
  uint8_t VerifyTrack(int track);
  // 0, or 252 / 253 when the sector ends the formatting.
  uint8_t MarkBad(int sectorNumber);
  uint8_t WriteSystemArea();

  FormatMachine& machine_;
  FloppyBios& bios_;
  int drive_;
  const MediaRecord& media_;
  int mediaType_;
  bool verify_;
  int limit_;
  std::string_view label_;
  const FormatProgress& progress_;
  int retries_ = kRetries;
  // Counted from 1 over the whole disk, like the numbers VerifyTrack computes. Run must set it
  // before the first verification.
  int firstDataSector_ = 0;
  int badSectors_ = 0;
  std::unique_ptr<uint8_t[]> fat_;
  std::unique_ptr<AddressField[]> fields_;
  std::unique_ptr<uint8_t[]> boot_;
};

void Formatter::BuildBootSector() {
  uint8_t* b = boot_.get();
  std::memset(b, 0, kBootSectorBytes);
  std::memcpy(b + kBootLoaderFirst, kBootLoaderSector.data() + kBootLoaderFirst, kBootLoaderEnd - kBootLoaderFirst);
  b[0] = 0xEB;
  // The jump counts from the byte after its two: 2 + 34h = 54, which is kBootLoaderFirst.
  b[1] = 0x34;
  b[2] = 0x90;
  std::memcpy(b + 3, "BDISK1.2", 8);
  WriteU16(Bytes(b, kBootSectorBytes), 11, 512);
  // Fills offsets 13 to 26, from sectors per cluster to the head count's low byte; the high byte
  // at 27 stays zero from the memset.
  std::memcpy(b + 13, media_.data() + 6, 14);
  b[47] = 0x12;
  b[52] = 0x01;
  b[510] = 0x55;
  b[511] = 0xAA;
}

uint8_t Formatter::PrepareAtMachine() {
  const disk::DiskTypeAnswer answer = bios_.GetDiskType(drive_);
  if (answer.status != 0) return answer.status;
  // Types 1 and 2 are diskette drives without and with a change line. Any other answer would index
  // outside the table below.
  if (answer.type != 1 && answer.type != 2) return 1;
  const uint8_t dasd = kDasdTypes[mediaType_ - 1][answer.type - 1];
  if (dasd == 0) return FormatResult::kInvalidMediaType;
  if (uint8_t st = WithRetries([&] { return bios_.SetDasdType(drive_, dasd); }); st != 0) return st;
  return bios_.SetMediaType(drive_, HighestTrack(), SectorsPerTrack());
}

uint8_t Formatter::FormatTrack(int track) {
  for (int head = 0; head < 2; ++head) {
    for (int s = 0; s < SectorsPerTrack(); ++s) {
      // Sector numbers start at 1 and follow each other without interleave. The size code 2 from
      // the record means 512-byte sectors.
      fields_[s] = AddressField{static_cast<uint8_t>(track), static_cast<uint8_t>(head),
                                static_cast<uint8_t>(s + 1), media_[0]};
    }
    const std::span<const AddressField> fields(fields_.get(), static_cast<size_t>(SectorsPerTrack()));
    if (uint8_t st = WithRetries([&] { return bios_.FormatTrack(drive_, track, head, fields); }); st != 0) return st;
  }
  return 0;
}

// Enters the FAT mark FF7h for the cluster that holds the sector. A sector up to and including the
// first data sector ends the formatting instead. On a 1.2 MB disk the first data sector is number
// 30, so number 32 gives cluster 32 - 30 + 2 = 4, whose entry starts at byte 6.
uint8_t Formatter::MarkBad(int sectorNumber) {
  if (sectorNumber <= firstDataSector_) return FormatResult::kDiskBad;
  const int cluster = (sectorNumber - firstDataSector_) / SectorsPerCluster() + 2;
  const size_t at = static_cast<size_t>(cluster) * 3 / 2;
  if (at + 1 < kFatImageBytes) {
    const Bytes fat(fat_.get(), kFatImageBytes);
    uint16_t word = ReadU16(fat, at).value_or(0);
    // Entries are 12 bits wide, two in three bytes: an odd cluster has the upper 12 bits of its
    // word and an even one the lower 12. The mask leaves the neighbour's four bits alone.
    const uint16_t mask = (cluster & 1) ? 0xFF70 : 0x0FF7;
    // A cluster that is already marked is not counted again when its other sector is bad too.
    if ((word & mask) == 0) {
      word |= mask;
      WriteU16(fat, at, word);
      if (limit_ > 0) badSectors_ += SectorsPerCluster();
    }
  }
  // A limit of 0 turns the counting off. Reaching the limit exactly is still accepted.
  if (limit_ > 0 && badSectors_ > limit_) return FormatResult::kTooManyBadSectors;
  return 0;
}

uint8_t Formatter::VerifyTrack(int track) {
  const int spt = SectorsPerTrack();
  for (int head = 0; head < 2; ++head) {
    // One check of the whole track is the normal case; only when all its tries fail are the
    // sectors probed one by one to find the bad ones.
    if (WithRetries([&] { return bios_.VerifySectors(drive_, track, head, 1, spt); }) == 0) continue;
    const int saved = retries_;
    retries_ = 1;
    uint8_t result = 0;
    for (int s = 1; s <= spt && result == 0; ++s) {
      if (WithRetries([&] { return bios_.VerifySectors(drive_, track, head, s, 1); }) != 0) {
        // The number runs over both heads of each track: track 1, head 0, sector 2 with 15 sectors
        // per track is 2 + 15 x 2 = 32.
        result = MarkBad(s + spt * (head + 2 * track));
      }
    }
    // Restored before any return, so the next head and the later writes have their full tries
    // again.
    retries_ = saved;
    if (result != 0) return result;
  }
  return 0;
}

uint8_t Formatter::WriteSystemArea() {
  std::vector<uint8_t> root(kBootSectorBytes, 0);
  if (!label_.empty()) {
    std::memset(root.data(), ' ', 11);
    // Longer labels are cut at 11 characters and shorter ones keep the padding spaces. Only a to z
    // are changed to capitals.
    for (size_t i = 0; i < label_.size() && i < 11; ++i) {
      const char c = label_[i];
      root[i] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    root[11] = disk::FileAttribute::kLabel;
    const DosDateTime now = machine_.now ? machine_.now() : DosDateTime{};
    WriteU16(root, 22, now.time);
    WriteU16(root, 24, now.date);
  }
  const std::vector<uint8_t> zeros(kBootSectorBytes, 0);
  const int spt = SectorsPerTrack();
  int track = 0, head = 0, sector = 2;
  // n counts the sectors behind the boot sector, so n + 2 is the number from 1. For 1.44 MB n runs
  // from 0 to 31: 18 FAT sectors and 14 of the root directory.
  for (int n = 0; n + 2 < firstDataSector_; ++n) {
    const uint8_t* data;
    if (n < 2 * SectorsPerFat()) {
      // The remainder starts the image again for the second copy: with 9 sectors per FAT, n = 9
      // writes its first sector.
      data = fat_.get() + static_cast<size_t>(n % SectorsPerFat()) * kBootSectorBytes;
    } else {
      data = n == 2 * SectorsPerFat() ? root.data() : zeros.data();
    }
    if (WithRetries([&] { return bios_.WriteSectors(drive_, track, head, sector, 1, data); }) != 0) {
      return FormatResult::kDiskBad;
    }
    if (++sector > spt) {
      sector = 1;
      if (++head > 1) {
        head = 0;
        ++track;
      }
    }
  }
  return 0;
}

uint8_t Formatter::Run() {
  const disk::DriveParameters params = bios_.GetDriveParameters(drive_);
  // A failed query counts as drive type 0, which DriveTakes refuses.
  const uint8_t driveType = params.status == 0 ? params.driveType : 0;
  if (!DriveTakes(driveType, mediaType_)) return FormatResult::kInvalidDriveOrType;

  // The heap is one block: each buffer is taken from what the one before left.
  uint32_t left = machine_.largestFreeBlock;
  // Together 4608 + 72 + 512 = 5192 bytes must be free.
  for (size_t need : {kFatImageBytes, kAddressFieldBytes, kBootSectorBytes}) {
    if (left < need) return FormatResult::kNoMemory;
    left -= static_cast<uint32_t>(need);
  }
  // The zeros matter: a FAT entry of 0 is a free cluster, and MarkBad takes a zero entry as not
  // yet marked.
  fat_.reset(new (std::nothrow) uint8_t[kFatImageBytes]());
  fields_.reset(new (std::nothrow) AddressField[kAddressFieldBytes / 4]());
  boot_.reset(new (std::nothrow) uint8_t[kBootSectorBytes]());
  if (!fat_ || !fields_ || !boot_) return FormatResult::kNoMemory;

  BuildBootSector();
  fat_[0] = media_[5];
  fat_[1] = 0xFF;
  fat_[2] = 0xFF;

  // The BIOS formats with the gap length and sector count of this table, so both must be set
  // before the first track.
  auto& table = bios_.ParameterTable();
  table[7] = FormatGapLength(mediaType_);
  table[4] = static_cast<uint8_t>(SectorsPerTrack());

  const uint8_t model = bios_.ModelByte();
  // Outside this condition the DASD table is not consulted, so a drive without a change line is
  // not refused by it.
  if (machine_.dosMajorVersion >= 3 && (model == 0xFC || model == 0xF8)) {
    if (uint8_t st = PrepareAtMachine(); st != 0) return st;
  }

  bios_.Reset(drive_);
  firstDataSector_ = 2 * SectorsPerFat() + RootSectors() + 2;
  badSectors_ = 0;
  for (int track = 0; track <= HighestTrack(); ++track) {
    // The callback is asked before each step, so an abort leaves the tracks done so far formatted
    // and no system area written.
    if (Abort(track, FormatPhase::kFormatting)) return FormatResult::kAborted;
    if (uint8_t st = FormatTrack(track); st != 0) return st;
    if (verify_) {
      if (Abort(track, FormatPhase::kVerifying)) return FormatResult::kAborted;
      if (uint8_t st = VerifyTrack(track); st != 0) return st;
    }
  }
  if (Abort(0, FormatPhase::kWritingSystem)) return FormatResult::kAborted;
  if (WithRetries([&] { return bios_.WriteSectors(drive_, 0, 0, 1, 1, boot_.get()); }) != 0) {
    return FormatResult::kDiskBad;
  }
  return WriteSystemArea();
}

}  // namespace

// Out-of-range types are clamped, not refused: 0 gives the first record and 9 the last.
// FormatFloppyOn rejects them earlier.
const MediaRecord& MediaRecordOf(int mediaType) {
  return kMediaRecords[static_cast<size_t>(std::clamp(mediaType, 1, 4) - 1)];
}

uint8_t FormatGapLength(int mediaType) { return kGapLengths[static_cast<size_t>(std::clamp(mediaType, 1, 4) - 1)]; }

uint8_t FormatFloppyOn(FormatMachine& machine, int drive, int mediaType, bool verify, int badSectorLimit,
                       std::string_view label, const FormatProgress& progress) {
  // These refusals come before any callback. A drive that does not fit the media is found later,
  // in Run, and does get the start and finish calls.
  if (mediaType < 1 || mediaType > 4 || drive < 0 || drive >= 8 || !machine.bios) {
    return FormatResult::kInvalidDriveOrType;
  }
  const int highest = MediaRecordOf(mediaType)[2];
  uint8_t result = FormatResult::kAborted;
  // An abort at the start skips the formatter, and the result stays kAborted for the finish call.
  if (!(progress && progress(0, highest, FormatPhase::kStart))) {
    Formatter formatter(machine, drive, mediaType, verify, badSectorLimit, label, progress);
    result = formatter.Run();  // the formatter's buffers go with it
  }
  if (progress) progress(result, highest, FormatPhase::kFinished);
  return result;
}

uint8_t FormatFloppy(int drive, int mediaType, bool verify, int badSectorLimit, std::string_view label,
                     const FormatProgress& progress) {
  FormatMachine machine = CurrentFormatMachine();
  return FormatFloppyOn(machine, drive, mediaType, verify, badSectorLimit, label, progress);
}

}  // namespace kirva::backup
