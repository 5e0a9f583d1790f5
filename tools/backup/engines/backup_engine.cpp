/*
 * Runs one backup from start to finish: it turns names into a table of files that exist,
 * compresses them in table order into one or more volumes, then rewrites the header and, on a
 * fixed disk, swaps the new set in. Init drives the steps in order, and the writing pulls in
 * NextVolume whenever it needs a file or disk to write to. The shared status carries failures:
 * once it holds an error, RunBackup skips the remaining work and goes to the cleanup. The helpers
 * that deal with disks return false with a good status to mean "ask for another disk", and false
 * with an error to mean "stop".
 */
#include "tools/backup/engines/backup_engine.h"

#include <algorithm>
#include <limits>
#include <new>

#include "common/byte_fields.h"
#include "common/dos_date_time.h"
#include "platform/disk/floppy_bios.h"
#include "platform/dos/directory_search.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "tools/backup/engines/backup_messages.h"
#include "tools/backup/engines/shared_dos_media.h"
#include "tools/backup/set_format/check_sum.h"
#include "tools/backup/engines/drive_class.h"
#include "tools/backup/format/format_floppy.h"
#include "tools/backup/engines/engine_paths.h"

namespace kirva::backup {
namespace {

// 1 January 1980, the earliest date a DOS directory entry holds.
constexpr uint16_t kEarliestDosDate = (1 << 5) | 1;

// A directory entry may hold a date or time that cannot be (one written by another system, a
// FAT image's zeros); a restore refuses a set whose table holds one, so the set records the
// earliest DOS date or midnight in its place.
DosDateTime RealStamp(DosDateTime stamp) {
  // Date and time are judged separately, so a good time survives a bad date. A date of 0 has month
  // 0 and day 0, so it becomes (1 << 5) | 1 = 33.
  if (!UnpackDosDate(stamp.date)) stamp.date = kEarliestDosDate;
  if (!UnpackDosTime(stamp.time)) stamp.time = 0;
  return stamp;
}

// The entries a disk is searched for: everything but the volume label.
constexpr uint8_t kSearchAttributes =
    dos::kAttrReadOnly | dos::kAttrHidden | dos::kAttrSystem | dos::kAttrDirectory | dos::kAttrArchive;
// No directory bit here: this mask looks up one named file, while kSearchAttributes must also see
// directories.
constexpr uint8_t kFileAttributes = dos::kAttrReadOnly | dos::kAttrHidden | dos::kAttrSystem | dos::kAttrArchive;

}  // namespace

std::vector<std::string> BackupFileList() {
  return {"KIRVA_1.DAT", "KIRVA_1.IDX", "KIRVA_2.DAT", "KIRVA_2.IDX", "KIRVA_3.DAT",
          "KIRVA_3.IDX", "KIRVA_4.DAT", "KIRVA_4.IDX", "KIRVARPT.DAT", "BIN\\KIRVACLR.DAT"};
}

BackupEngine::BackupEngine() : BackupCompression(SharedDosVolumeMedia()) {}

BackupEngine::~BackupEngine() { CloseVolume(false); }

std::string BackupEngine::ArchiveName(uint16_t /*volume*/) {
  return std::string(backup_format::kVolumeFileName);
}

std::string BackupEngine::VolumeLabel() { return std::string(backup_format::kVolumeLabel); }

// Yields 0 when the field cannot be read. ReadExistingHeader zeroes the buffer first, so a volume
// that cannot be opened also gives 0.
int32_t BackupEngine::existing_set_date() const {
  return ReadI32(existing_header_, backup_format::kSetDateOffset).value_or(0);
}

int32_t BackupEngine::existing_set_time() const {
  return ReadI32(existing_header_, backup_format::kSetTimeOffset).value_or(0);
}

// The flag is read before it is set. For prompts 1, 2, 1 the first call passes false, the second
// sets the flag, and the third passes true.
std::string BackupEngine::DiskPromptText(uint16_t volume) {
  const std::string text = BackupDiskPromptText(volume, volume == 1 && asked_after_first_, destination_drive_);
  if (volume > 1) asked_after_first_ = true;
  return text;
}

bool BackupEngine::Init(std::string_view source, std::string_view destination, std::vector<std::string> names) {
  destination_directory() = DirectoryWithBackslash(ExpandedPath(destination));
  source_directory_ = DirectoryWithBackslash(ExpandedPath(source));
  // Only the header's copy is cut to the field's capacity; files are still opened through the full
  // source_directory_.
  set_header().source_directory = source_directory_.substr(0, backup_format::kSourceDirectoryCapacity);
  CheckDestination();
  // Date and time are taken once per run, before any volume is opened. IsThisBackup later compares
  // them with a disk's header to recognise a disk this run has already written.
  set_header().set_date = dos::TodayDayNumber();
  set_header().set_time = dos::NowSecondOfDay();
  if (!CreateProgressDisplay()) return false;
  if (!BuildFileTable(std::move(names))) return false;
  RunBackup();
  return true;
}

void BackupEngine::CheckDestination() {
  destination_drive_ = DriveLetterOf(destination_directory());
  if (destination_directory().empty() || destination_drive_ == 0 || !DriveExists(destination_drive_)) {
    status().Report(kBackupInvalidDrive);
    return;
  }
  const DriveClass drive_class = DriveClassOf(destination_drive_);
  if (!IsWritableForBackup(drive_class)) {
    status().Report(kBackupNotWritable);
    return;
  }
  destination_removable_ = IsRemovableForBackup(drive_class);
}

bool BackupEngine::BuildFileTable(std::vector<std::string> names) {
  try {
    table().reserve(5);
    for (std::string& listed : names) {
      BackupFileEntry entry;
      entry.name = Trimmed(listed);
      entry.full_path = ExpandedPath(IsRelativeName(entry.name) ? source_directory_ + entry.name : entry.name);
      listed.clear();
      const auto attributes = dos::GetFileAttributes(entry.full_path);
      // A listed name that is missing, or is a directory, is skipped without an error. Only an
      // empty table makes RunBackup report a problem.
      if (!attributes.ok() || (attributes.value & (dos::kAttrDirectory | dos::kAttrVolumeLabel)) != 0) continue;
      dos::DirectorySearch search;
      if (search.First(entry.full_path, kFileAttributes) != dos::kOk) continue;
      // Sizes are longs: a file, or a set, of 2 GB or more is refused before anything is written.
      if (int64_t{set_header().total_size} + search.entry().size > kLargestSize) {
        status().Report(kStatusTooLarge);
        // True although the set is refused: the table could be built, and the error in the status
        // keeps RunBackup from writing. False is kept for running out of memory.
        return true;
      }
      entry.flags = backup_format::kEntryStored;
      entry.file_time = DosFileTime(RealStamp(search.entry().stamp));
      entry.uncompressed_size = static_cast<int32_t>(search.entry().size);
      entry.attributes = search.entry().attributes;
      set_header().total_size =
          static_cast<int32_t>(static_cast<uint32_t>(set_header().total_size) + search.entry().size);
      table().push_back(std::move(entry));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void BackupEngine::RunBackup() {
  if (table().empty()) status().Report(kBackupNoFiles);
  if (status().ok() && !AllocateWorkBuffer()) status().Report(kStatusLowMemory);
  if (status().ok()) {
    // Zero means no volume has been started, so the first NextVolume skips its "volume is full"
    // branch and opens volume 1.
    set_volume_number(0);
    set_header().complete = 0;
    set_header().entry_count = static_cast<uint16_t>(table().size());
    for (size_t index = 0; index < table().size() && status().ok(); ++index) {
      CompressAheadFrom(index);
      BackUpFile(table()[index]);
    }
    // Reached after an error or cancel as well, so the work ahead ends before the volume is closed
    // and the buffer freed.
    StopCompressingAhead();
    CloseVolume(true);
  }
  if (status().ok()) FinishSet();
  // Comes after FinishSet so that a failed header rewrite or replacement also removes the
  // unfinished file.
  if (!status().ok()) DiscardNewSet();
  FreeWorkBuffer();
}

void BackupEngine::DiscardNewSet() {
  if (WritingFileName() == VolumeFileName()) return;  // a removable disk: the erase was agreed to
  CloseVolume(false);
  if (!dos::GetFileAttributes(WritingFileName()).ok()) return;
  // DOS will not delete a read-only file, so the attributes are reset first.
  dos::SetFileAttributes(WritingFileName(), dos::kAttrArchive);
  dos::DeleteFile(WritingFileName());
}

bool BackupEngine::NextVolume() {
  if (volume_number() > 0) {
    // A fixed disk holds the whole set in one file; being asked for a second volume means the
    // first ran out of room.
    if (!destination_removable_) {
      status().Report(kBackupDestinationFull);
      return false;
    }
    CloseVolume(true);
    if (!status().ok()) return false;
  }
  const auto volume = static_cast<uint16_t>(volume_number() + 1);
  set_volume_number(volume);
  if (destination_removable_) {
    if (!DiskLoop(volume, false)) {
      status().Report(kStatusUserQuit);
      return false;
    }
  } else {
    // Free space is not measured on a fixed disk; a full one shows when NextVolume is called
    // again.
    free_space_ = std::numeric_limits<int32_t>::max();
    if (media().FileExists(VolumeFileName())) {
      ReadExistingHeader();
      // Any answer but Yes ends the run here, whereas PrepareNewDisk treats No as a request for
      // another disk.
      if (Question(kQuestionOverwriteSet) != kAnswerYes) {
        status().Report(kStatusUserQuit);
        return false;
      }
    }
    // The set is written beside the one there, which it replaces only once it is complete.
    set_writing_file_name(destination_directory() + std::string(kNewVolumeFileName));
  }
  OpenVolumeForWriting(volume, true);
  return status().ok();
}

bool BackupEngine::DiskLoop(uint16_t volume, bool reinsert) {
  for (;;) {
    if (!DiskPrompt(volume)) {
      status().Report(kStatusUserQuit);
      return false;
    }
    if (reinsert) {
      const bool matches = ReadyForRewrite() && CheckVolume(volume);
      // A wrong disk may leave an error from CheckVolume. It must be cleared, or the next round
      // could not start afresh and a later match would still look like a failure.
      status().Clear();
      if (matches) return true;
      Warning(kWarningWrongDisk);
    } else if (PrepareNewDisk(volume)) {
      return status().ok();
    }
    // With the status still good, the disk was merely unsuitable and the loop prompts again.
    if (!status().ok()) return false;
  }
}

std::string BackupEngine::DestinationPattern() { return destination_directory() + "*.*"; }

bool BackupEngine::ReadyForRewrite() {
  // The volume is rewritten in place: a disk whose file cannot lose its read-only attribute
  // (a write-protected disk) is no disk to finish the set on.
  const auto attributes = dos::GetFileAttributes(VolumeFileName());
  if (!attributes.ok() || (attributes.value & (dos::kAttrDirectory | dos::kAttrVolumeLabel)) != 0) return false;
  return dos::SetFileAttributes(VolumeFileName(), attributes.value & ~dos::kAttrReadOnly) == dos::kOk;
}

bool BackupEngine::ReadExistingHeader() {
  // Clears what the previous disk left, so its date and time cannot be taken for this disk's.
  existing_header_.fill(0);
  dos::File file;
  if (file.Open(VolumeFileName(), dos::kOpenRead) != dos::kOk) return false;
  const auto read = file.Read(existing_header_);
  return read.ok() && read.value == existing_header_.size();
}

bool BackupEngine::IsThisBackup() {
  return set_header().set_date != 0 && set_header().set_time != 0 &&
         existing_set_date() == set_header().set_date && existing_set_time() == set_header().set_time;
}

bool BackupEngine::PrepareNewDisk(uint16_t /*volume*/) {
  dos::DirectorySearch search;
  // The result and the open search are used again below to tell whether the disk holds anything
  // besides the volume file.
  dos::DosError found = search.First(DestinationPattern(), kSearchAttributes);
  if (found == dos::kDriveNotReady) {
    Warning(kWarningNoDisk);
    return false;
  }
  int64_t overwritten = 0;
  bool formatted_or_skipped = false;
  if (found == dos::kGeneralFailure) {
    bool accepted = false;
    if (!HandleUnformattedDisk(accepted)) return false;
    formatted_or_skipped = accepted;
  }
  if (!formatted_or_skipped) {
    // Creating a scratch file is how write protection is found before any question about
    // overwriting is asked.
    const std::string probe = std::string(1, destination_drive_) + ":\\!@#$%^.)_(";
    dos::File test;
    const dos::DosError created = test.Create(probe);
    if (created == dos::kWriteProtected) {
      Warning(kWarningWriteProtected);
      return false;
    }
    if (created == dos::kOk) {
      test.Close();
      dos::DeleteFile(probe);
    }
    const bool volume_exists = media().FileExists(VolumeFileName());
    if (volume_exists) {
      if (ReadExistingHeader() && IsThisBackup()) {
        Warning(kWarningReinserted);
        return false;
      }
      const int answer = Question(kQuestionOverwriteSet);
      if (answer == kAnswerCancel) {
        status().Report(kStatusUserQuit);
        return false;
      }
      if (answer == kAnswerNo) return false;
      if (const auto attributes = dos::FindAll(VolumeFileName(), kFileAttributes); attributes.ok() &&
                                                                                 !attributes.value.empty()) {
        // The old volume's space becomes available when it is overwritten. With 4096 bytes free
        // and an old file of 8192, the disk offers 12288 and passes the minimum of 10240.
        overwritten = attributes.value.front().size;
      }
      // Steps past one entry to account for the volume file. A disk with only that file now gives
      // kNoMoreFiles and no erase question; with OTHER.TXT beside it the result is kOk and the
      // question follows.
      found = search.Next();
    }
    const bool other_entries = found == dos::kOk;
    if (other_entries) {
      Warning(kWarningOtherFiles);
      const int answer = Question(kQuestionEraseDisk);
      if (answer == kAnswerCancel) {
        status().Report(kStatusUserQuit);
        return false;
      }
      // After No the other files stay, and the free-space test below decides whether the disk will
      // do.
      if (answer == kAnswerYes) {
        EraseDisk();
        if (!status().ok()) return false;
        // The erase took the old volume file with the rest; DOS now counts its space as free,
        // and counting it again would pass a disk that cannot hold the minimum.
        if (!media().FileExists(VolumeFileName())) overwritten = 0;
      }
    } else if (found != dos::kNoMoreFiles) {
      Warning(kWarningUnknownProblem);
      return false;
    }
  }
  const auto free = dos::DiskFreeAt(destination_directory());
  const int64_t space = (free.ok() ? free.value : 0) + overwritten;
  // Clamped to fit 32 bits: 3 GB free is recorded as 2147483647. If DOS cannot tell the free space
  // it counts as 0.
  free_space_ = static_cast<int32_t>(std::min<int64_t>(space, std::numeric_limits<int32_t>::max()));
  if (free_space_ < kMinimumFreeSpace) {
    Warning(kWarningNoSpace);
    return false;
  }
  return true;
}

bool BackupEngine::HandleUnformattedDisk(bool& accepted) {
  const int answer = Question(kQuestionFormatDisk);
  if (answer == kAnswerCancel) {
    status().Report(kStatusUserQuit);
    return false;
  }
  if (answer == kAnswerYes && !FormatDisk()) return false;
  // Also set after No, without formatting: the caller then skips its probe and file checks, and
  // the disk must still pass the free-space test.
  accepted = true;
  return true;
}

void BackupEngine::EraseDisk() {
  // The list is complete before the first delete, so deleting cannot disturb the search.
  // Subdirectories and their contents are left alone.
  const auto entries = dos::FindAll(DestinationPattern(), dos::kAttrAll);
  if (!entries.ok()) return;
  for (const dos::DirEntry& entry : entries.value) {
    if ((entry.attributes & (dos::kAttrVolumeLabel | dos::kAttrDirectory)) != 0) continue;
    const std::string path = destination_directory() + entry.name;
    dos::SetFileAttributes(path, static_cast<uint8_t>((entry.attributes & ~dos::kAttrReadOnly) | dos::kAttrArchive));
    dos::DeleteFile(path);
    if (!Progress(ProgressAction::kErasing, path)) {
      status().Report(kStatusUserQuit);
      return;
    }
  }
}

bool BackupEngine::FormatDisk() {
  const int drive = destination_drive_ - 'A';
  if (drive < 0 || drive > 7) return false;
  const auto type = disk::TheFloppyBios().TypeOf(drive);
  if (!type) return false;
  const int media_type = static_cast<int>(*type);
  const uint8_t result =
      FormatFloppy(drive, media_type, true, 0, VolumeLabel(), [this](int track_or_result, int highest, int phase) {
        const bool go_on = Progress(ProgressAction::kFormatting, FormattingText(track_or_result, highest, phase));
        // The status is set before the format stops, so DiskLoop ends the run instead of prompting
        // for another disk.
        if (!go_on) status().Report(kStatusUserQuit);
        return !go_on;
      });
  return result == FormatResult::kOk;
}

void BackupEngine::FinishSet() {
  if (volume_number() > 1) {
    if (!destination_removable_) {
      status().Report(kBackupNoReinsert);
      return;
    }
    CloseVolume(true);
    // The header to rewrite is on volume 1, but after, say, three disks the drive holds disk 3.
    // The loop repeats until disk 1 of this set is back and writable.
    if (!DiskLoop(1, true)) {
      status().Report(kStatusUserQuit);
      return;
    }
  }
  RewriteSetHeader();
  // Complete and stamped: the new set takes the old one's place in one step.
  if (status().ok() && WritingFileName() != VolumeFileName()) {
    // The result goes straight into the status, so RunBackup sees a failed replacement and
    // discards the new file.
    status().Report(dos::ReplaceFile(WritingFileName(), VolumeFileName()));
  }
}

uint32_t BackupEngine::UpdateCheckSum(const uint8_t* buffer, size_t count, uint32_t running) {
  return UpdateCheckSumFast(buffer, count, running);
}

}  // namespace kirva::backup
