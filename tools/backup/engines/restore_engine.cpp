#include "tools/backup/engines/restore_engine.h"

#include <cstdio>

#include "platform/dos/dos_directories.h"
#include "platform/dos/dos_drives.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_path.h"
#include "tools/backup/set_format/check_sum.h"
#include "tools/backup/engines/drive_class.h"
#include "tools/backup/engines/engine_paths.h"
#include "tools/backup/engines/file_replacement.h"
#include "tools/backup/engines/replacement_record.h"
#include "tools/backup/engines/restore_messages.h"
#include "tools/backup/engines/shared_dos_media.h"

namespace kirva::backup {
namespace {
// Turbo Pascal's run-time error for a write that does not go through.
constexpr uint16_t kDosDiskWriteError = 101;
}  // namespace

RestoreEngine::RestoreEngine() : RestoreCompression(SharedDosVolumeMedia()) {}

RestoreEngine::~RestoreEngine() {
  CloseVolume();
  // Whatever way the run ended, what it made and did not put in place goes with it.
  DeleteTemporaryFiles();
}

bool RestoreEngine::Init(std::string_view source) {
  source_directory() = DirectoryWithBackslash(ExpandedPath(source));
  source_drive_ = DriveLetterOf(source_directory());
  if (source_directory().empty() || source_drive_ == 0 || !DriveExists(source_drive_)) {
    status().Report(kRestoreInvalidSource);
  } else {
    source_removable_ = IsRemovableForBackup(DriveClassOf(source_drive_));
  }
  return CreateProgressDisplay();
}

std::string RestoreEngine::ArchiveName(uint16_t /*volume*/) { return std::string(backup_format::kVolumeFileName); }

bool RestoreEngine::NextVolume() {
  // Once the header is read, no disk past the last one it counts is asked for.
  if (set_header().complete != 0 && volume_number() >= set_header().volume_count) {
    status().Report(kRestoreCorrupt);
    return false;
  }
  if (volume_number() > 0) {
    if (!source_removable_) {
      status().Report(kRestoreCorrupt);
      return false;
    }
    CloseVolume();
    if (!status().ok()) return false;
  }
  const auto volume = static_cast<uint16_t>(volume_number() + 1);
  set_volume_number(volume);
  if (source_removable_ && !DiskLoop(volume)) {
    status().Report(kStatusUserQuit);
    return false;
  }
  OpenVolumeForReading(volume);
  return status().ok();
}

bool RestoreEngine::DiskLoop(uint16_t volume) {
  for (;;) {
    status().Clear();
    if (!DiskPrompt(volume)) {
      status().Report(kStatusUserQuit);
      return false;
    }
    const bool matches = CheckVolume(volume);
    status().Clear();
    if (matches) return true;
    Warning(5);
  }
}

void RestoreEngine::SetDestination(std::string_view directory) {
  destination_ = ExpandedPath(Trimmed(directory));
  if (destination_.empty() || !DirectoryExists(destination_)) {
    status().Report(kRestoreInvalidDestination);
    destination_.clear();
  }
  destination_ = DirectoryWithBackslash(destination_);
  if (destination_.empty()) return;
  // A restore into this directory that was killed while it renamed is finished or rolled back
  // before anything else is written there; one that can be neither stops this restore.
  recovery_ = FinishInterruptedReplacement(destination_);
  if (recovery_.outcome == RecoveryOutcome::kDamaged || recovery_.outcome == RecoveryOutcome::kStuck) {
    status().Report(kRestoreInvalidDestination);
  }
}

void RestoreEngine::CheckFreeSpace(std::string_view directory) {
  if (!status().ok()) return;
  // The space of the file system the files go to: below a drive's root there may be others.
  const auto free = dos::DiskFreeAt(ExpandedPath(Trimmed(directory)));
  const int64_t available = free.ok() ? free.value : 0;
  if (available < static_cast<int64_t>(set_header().total_size) + kRestoreSpaceReserve) {
    status().Report(kRestoreNoSpace);
  }
}

bool RestoreEngine::TableStaysInDestination() {
  for (const BackupFileEntry& entry : table()) {
    if (!entry.stored()) continue;
    // A name DOS cannot hold (a control character, a blank inside, ...) could never be restored.
    const std::string name = Trimmed(entry.name);
    if (!StaysInside(name) || !dos::ParseDosPath(name)) return false;
  }
  return true;
}

void RestoreEngine::RestoreAll() {
  if (!status().ok()) return;
  // A crafted table could name any file on the machine, or one file twice; such a set is
  // refused as a whole, before the first file is written.
  if (!TableStaysInDestination() || !SetFullPaths(destination_)) {
    status().Report(kRestoreCorrupt);
    return;
  }
  if (!AllocateWorkBuffer()) status().Report(kStatusLowMemory);
  if (status().ok()) RecordTemporaryNames();
  if (status().ok()) {
    size_t step = 0;
    for (BackupFileEntry& entry : table()) {
      if (!status().ok()) break;
      if (!entry.stored()) continue;
      RestoreFile(entry, destination_ + restoring_.steps[step++].temporary);
    }
    CheckSetEnd();
    CloseVolume();
  }
  FreeWorkBuffer();
  if (!status().ok()) DeleteTemporaryFiles();
}

bool RestoreEngine::SetFullPaths(const std::string& directory) {
  set_names_.clear();
  for (BackupFileEntry& entry : table()) {
    if (!entry.stored()) continue;
    const std::string name = Trimmed(entry.name);
    entry.full_path = ExpandedPath(IsRelativeName(name) ? directory + name : name);
    if (!set_names_.insert(NameKey(entry.full_path)).second) return false;
  }
  return true;
}

std::string RestoreEngine::TemporaryName(const BackupFileEntry& entry) {
  std::string number = std::to_string(temporary_number_);
  if (number.size() < 3) number.insert(0, 3 - number.size(), '#');
  return DirectoryPart(entry.full_path) + "~RESTORE." + number;
}

// The first temporary name from the file counter on that is neither an existing entry nor a
// name of the set; empty when there is none.
std::string RestoreEngine::FreeTemporaryName(const BackupFileEntry& entry) {
  for (temporary_number_ = std::max<int>(temporary_number_ + 1, file_counter_); temporary_number_ <= 999;
       ++temporary_number_) {
    const std::string candidate = TemporaryName(entry);
    if (set_names_.count(NameKey(candidate)) == 0 && !dos::GetFileAttributes(candidate).ok()) return candidate;
  }
  return "";
}

bool RestoreEngine::MakeDirectories(const std::string& directory) {
  // "C:\A\B\" is made as "C:\A", then "C:\A\B".
  for (size_t at = directory.find('\\', 3); at != std::string::npos; at = directory.find('\\', at + 1)) {
    const std::string level = directory.substr(0, at);
    if (DirectoryExists(level)) continue;
    if (dos::MakeDirectory(level) != dos::kOk) return false;
    created_directories_.push_back(level);
  }
  return true;
}

void RestoreEngine::RecordTemporaryNames() {
  // Every name is chosen, and recorded, before the first file is made, so that a run killed at
  // any moment leaves no temporary file the next run does not know of.
  restoring_ = {ReplacementPhase::kRestoring, {}};
  file_counter_ = 0;
  temporary_number_ = 0;
  for (const BackupFileEntry& entry : table()) {
    if (!entry.stored()) continue;
    ++file_counter_;
    const std::string temporary = FreeTemporaryName(entry);
    if (temporary.empty()) {
      status().Report(dos::kAccessDenied);
      return;
    }
    restoring_.steps.push_back({RecordedName(destination_, temporary), RecordedName(destination_, entry.full_path), ""});
    if (restoring_.steps.back().temporary.empty()) {
      status().Report(kRestoreCorrupt);
      return;
    }
  }
  if (restoring_.steps.empty()) return;
  if (!WriteReplacementRecord(destination_, restoring_)) {
    status().Report(kDosDiskWriteError);
    return;
  }
  restoring_recorded_ = true;
}

void RestoreEngine::RestoreFile(BackupFileEntry& entry, const std::string& temporary) {
  remaining_compressed() = entry.compressed_size != 0 ? entry.compressed_size : entry.uncompressed_size;
  running_check_sum() = 0;
  if (!MakeDirectories(DirectoryPart(entry.full_path))) {
    status().Report(kRestoreNoSubdirectories);
    return;
  }
  // Created new, so that a name taken meanwhile is never truncated.
  status().Report(output_file().CreateNew(temporary));
  if (!status().ok()) return;
  entry.temporary_path = temporary;
  DecompressFile(entry);
  // On the disk before the replacement's record can name it.
  if (status().ok()) status().Report(output_file().Commit());
  status().Report(output_file().SetDateTime(SplitDosFileTime(entry.file_time)));
  const dos::DosError closed = output_file().Close();
  status().Report(closed);
  if (closed == dos::kOk) status().Report(dos::SetFileAttributes(entry.temporary_path, entry.attributes));
  if (status().ok() && !Progress(ProgressAction::kDone, entry.name)) status().Report(kStatusUserQuit);
  if (status().ok() && running_check_sum() != entry.check_sum) status().Report(kStatusBadCheckSum);
}

void RestoreEngine::VerifyAll() {
  if (!status().ok()) return;
  // What the restore would refuse, verify refuses too; the names are taken as if restored
  // beside the set.
  if (!TableStaysInDestination() || !SetFullPaths(source_directory())) {
    status().Report(kRestoreCorrupt);
    return;
  }
  if (!AllocateWorkBuffer()) status().Report(kStatusLowMemory);
  for (BackupFileEntry& entry : table()) {
    if (!status().ok()) break;
    if (entry.stored()) VerifyFile(entry);
  }
  CheckSetEnd();
  CloseVolume();
  FreeWorkBuffer();
}

void RestoreEngine::VerifyFile(BackupFileEntry& entry) {
  remaining_compressed() = entry.compressed_size != 0 ? entry.compressed_size : entry.uncompressed_size;
  running_check_sum() = 0;
  // The device NUL takes the restored bytes, so every one is produced and summed, none kept.
  status().Report(output_file().Open("NUL", dos::kOpenWrite));
  if (!status().ok()) return;
  DecompressFile(entry);
  status().Report(output_file().Close());
  if (status().ok() && !Progress(ProgressAction::kDone, entry.name)) status().Report(kStatusUserQuit);
  if (status().ok() && running_check_sum() != entry.check_sum) status().Report(kStatusBadCheckSum);
}

void RestoreEngine::DeleteTemporaryFiles() {
  output_file().Close();
  for (BackupFileEntry& entry : table()) {
    if (entry.temporary_path.empty()) continue;
    dos::SetFileAttributes(entry.temporary_path, dos::kAttrArchive);
    dos::DeleteFile(entry.temporary_path);
    entry.temporary_path.clear();
  }
  // Deepest first; a directory that holds anything else stays.
  for (auto level = created_directories_.rbegin(); level != created_directories_.rend(); ++level) {
    dos::RemoveDirectory(*level);
  }
  created_directories_.clear();
  ForgetRestoringRecord();
}

void RestoreEngine::ForgetRestoringRecord() {
  // Only the record of this restore's own writing goes; one the replacement left (it could not
  // put every old file back) stays for the next run.
  ReplacementRecord record;
  if (restoring_recorded_ && ReadReplacementRecord(destination_, record) == RecordRead::kFound &&
      record.phase == ReplacementPhase::kRestoring) {
    RemoveReplacementRecord(destination_);
  }
  restoring_recorded_ = false;
  restoring_ = {};
}

bool RestoreEngine::RenameTemporaryFiles() {
  std::vector<FileReplacement> files;
  for (const BackupFileEntry& entry : table()) {
    if (!entry.temporary_path.empty()) files.push_back({entry.temporary_path, entry.full_path});
  }
  if (!ReplaceAllOrNothing(files, set_names_, destination_)) {
    DeleteTemporaryFiles();
    return false;
  }
  for (BackupFileEntry& entry : table()) entry.temporary_path.clear();
  created_directories_.clear();
  restoring_recorded_ = false;
  restoring_ = {};
  return true;
}

uint32_t RestoreEngine::UpdateCheckSum(const uint8_t* buffer, size_t count, uint32_t running) {
  return UpdateCheckSumFast(buffer, count, running);
}

}  // namespace kirva::backup
