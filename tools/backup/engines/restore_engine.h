// The restore engine: reads a backup set from a source directory (asking for the numbered disks
// in turn on a removable drive and refusing any disk that is not the expected volume of this
// set), and recreates every file under a destination directory. Each file is written first
// under a temporary name (~RESTORE.##1, ~RESTORE.##2, ...) beside its final place, with its
// directories created level by level, its date and attributes set and its CRC-32 compared; a
// temporary name is never an existing entry nor a name of the set. Only RenameTemporaryFiles
// puts them in place of the existing files, all or nothing; DeleteTemporaryFiles throws away
// what this restore made (its temporary files and the directories it created), never anything
// else. The engine itself throws them away when a restore fails and when it is destroyed
// without having put them in place, so no way out of a run (a cancel, a failed disk, a volume
// cut short, a caller that returns early) leaves a temporary file or a made directory behind.
// The restore is recorded in the destination from its first temporary file to its last rename
// (replacement_record.h), and SetDestination first finishes or rolls back one that a kill
// interrupted there (file_replacement.h), so a kill at any moment leaves, after the next run,
// the old set or the new one whole and nothing of the restore beside it. A set whose table names a file outside the destination (an absolute name, a drive, or
// ".." climbing out), a name DOS cannot hold or one file twice is refused as corrupt (1007)
// before anything is written. Every header and table field is checked as it is read (see
// set_check.h), every stream must decode whole to its stated size and check sum, and the set
// must end exactly at the end of the last volume its header counts; VerifyAll makes the same
// checks without writing, so a set it passes is one RestoreAll takes.
//
// The user-interface operations (DiskPrompt, Warning, Progress) are pure virtual: the dialogs
// of kirvatls and the terminal of kirvabak each supply them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>
#include <string_view>

#include "tools/backup/engines/file_replacement.h"
#include "tools/backup/engines/replacement_record.h"
#include "tools/backup/engines/restore_compression.h"

namespace kirva::backup {

// A destination needs the set's total size plus this many bytes free.
inline constexpr int64_t kRestoreSpaceReserve = 2048;

class RestoreEngine : public RestoreCompression {
 public:
  RestoreEngine();
  ~RestoreEngine() override;

  // Takes the source directory (expanded, with a trailing backslash); no disk work. An empty
  // source or a drive that does not exist gives status 1004. False when the progress display
  // cannot be made (then there is no engine to use).
  bool Init(std::string_view source);
  virtual bool CreateProgressDisplay() { return true; }

  // Stores the destination: an existing directory or the root of an existing drive, else
  // status 1006 and an empty destination. Then finishes or rolls back a restore into it that
  // was interrupted while it renamed (recovery() says which); a damaged record or one that
  // cannot be carried out also gives 1006, and nothing is written.
  void SetDestination(std::string_view directory);
  const RecoveryResult& recovery() const { return recovery_; }
  // 1009 when the drive of `directory` has less free space than the set's total plus 2048 bytes.
  void CheckFreeSpace(std::string_view directory);
  // Restores every stored file of the table to its temporary file; a failure deletes them.
  void RestoreAll();
  // Makes every check RestoreAll makes without writing anything: the table's names, every
  // stream decoded and its size and check sum compared, every byte of every volume accounted.
  void VerifyAll();
  // Deletes what this restore made and has not put in place: its temporary files and the
  // directories it created. Also run on failure and by the destructor.
  void DeleteTemporaryFiles();
  // True when every temporary file took the place of its full path. False when nothing of the
  // destination changed: every target was checked and the old files kept until all were in
  // place (see file_replacement.h); what the restore made is then deleted.
  bool RenameTemporaryFiles();

  // The temporary path of an entry: its full path's directory + "~RESTORE." + the temporary
  // number (the file counter, moved on past names that are taken) padded on the left with '#'
  // to 3 characters.
  virtual std::string TemporaryName(const BackupFileEntry& entry);
  virtual std::string ArchiveName(uint16_t volume);
  // The kit's CRC-32, eight bytes at a step.
  uint32_t UpdateCheckSum(const uint8_t* buffer, size_t count, uint32_t running) override;
  // Asks for disk `volume` in the source drive; false when the user cancels.
  virtual bool DiskPrompt(uint16_t volume) = 0;
  virtual void Warning(int code) = 0;

  const std::string& destination_directory() const { return destination_; }
  char source_drive() const { return source_drive_; }
  bool source_removable() const { return source_removable_; }

 protected:
  bool NextVolume() override;

 private:
  bool DiskLoop(uint16_t volume);
  bool TableStaysInDestination();
  // The full paths of the stored entries under `directory`; false when two name one file.
  bool SetFullPaths(const std::string& directory);
  std::string FreeTemporaryName(const BackupFileEntry& entry);
  void RecordTemporaryNames();
  void RestoreFile(BackupFileEntry& entry, const std::string& temporary);
  bool MakeDirectories(const std::string& directory);
  void VerifyFile(BackupFileEntry& entry);
  void ForgetRestoringRecord();

  std::string destination_;
  char source_drive_ = 0;
  bool source_removable_ = false;
  uint16_t file_counter_ = 0;
  int temporary_number_ = 0;
  std::set<std::string> set_names_;               // the set's full paths, as NameKey
  std::vector<std::string> created_directories_;  // made by this restore, in order
  RecoveryResult recovery_;
  ReplacementRecord restoring_;     // the temporary file of each stored entry, in table order
  bool restoring_recorded_ = false;  // the record of them is in the destination
};

}  // namespace kirva::backup
