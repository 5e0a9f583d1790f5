// The backup engine: the disk and volume work of a backup run over the compression layer. It
// builds the file table from the list of names, checks the destination drive, obtains each
// volume (one file on a fixed disk; numbered disks on a removable drive, each prepared: no
// disk, unformatted with the offer to format, write protection, a volume of this or another
// backup, other files with the erase question, the 10240-byte minimum), compresses every file
// and finishes the set by rewriting the header on volume 1, asking for disk 1 again when more
// than one disk was written.
//
// The user-interface operations (DiskPrompt, Question, Warning, Progress) are pure virtual: the
// dialogs of kirvatls and the terminal of kirvabak each supply them; only such a complete
// object is created. Init runs the whole backup and leaves the outcome in status().
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/backup/engines/backup_compression.h"
#include "tools/backup/set_format/backup_set_format.h"

namespace kirva::backup {

// The data-set files a backup copies, relative to the source directory, in table order.
std::vector<std::string> BackupFileList();

// On a drive that is not removable the set is written under this name beside the set already
// there, and takes the volume file's name only once it is complete; a cancelled, failed or
// killed backup leaves the older set as it was.
inline constexpr std::string_view kNewVolumeFileName = "KIRVA\xFF\xFF\xFF.$$$";

// The smallest free space (bytes) a disk must offer to take a volume.
inline constexpr int32_t kMinimumFreeSpace = 10240;

class BackupEngine : public BackupCompression {
 public:
  BackupEngine();
  ~BackupEngine() override;

  // Runs the whole backup of `names` (relative to `source` unless absolute) into `destination`.
  // False when the engine could not be built (no progress display, no memory for the table);
  // the outcome of the run
  // itself is in status().
  bool Init(std::string_view source, std::string_view destination, std::vector<std::string> names);

  // The user-interface layer's progress display, made once the destination is known; false
  // when it cannot be made (Init then yields no engine).
  virtual bool CreateProgressDisplay() { return true; }
  // The volume file's name on every disk, whatever the volume.
  virtual std::string ArchiveName(uint16_t volume);
  // The kit's CRC-32, eight bytes at a step.
  uint32_t UpdateCheckSum(const uint8_t* buffer, size_t count, uint32_t running) override;
  // The label a disk formatted for the backup receives.
  virtual std::string VolumeLabel();
  // Asks for disk `volume` in the destination drive; false when the user cancels.
  virtual bool DiskPrompt(uint16_t volume) = 0;
  // 0 Yes, 1 No, 2 Cancel (kAnswerYes ...).
  virtual int Question(int code) = 0;
  virtual void Warning(int code) = 0;

  char destination_drive() const { return destination_drive_; }
  bool destination_removable() const { return destination_removable_; }
  int32_t free_space() const { return free_space_; }
  // The 44-byte header of the set found on the disk (for the overwrite question).
  int32_t existing_set_date() const;
  int32_t existing_set_time() const;
  // The prompt text for disk `volume`, keeping track of whether a disk after disk 1 was asked
  // for (then disk 1 is asked to be reinserted).
  std::string DiskPromptText(uint16_t volume);

 protected:
  bool NextVolume() override;

 private:
  void CheckDestination();
  bool BuildFileTable(std::vector<std::string> names);
  void RunBackup();
  bool DiskLoop(uint16_t volume, bool reinsert);
  bool PrepareNewDisk(uint16_t volume);
  bool HandleUnformattedDisk(bool& accepted);
  bool ReadyForRewrite();
  bool ReadExistingHeader();
  bool IsThisBackup();
  void EraseDisk();
  bool FormatDisk();
  void FinishSet();
  // After a failure: the new set's file, written beside an older set, is removed.
  void DiscardNewSet();
  std::string DestinationPattern();

  std::string source_directory_;
  char destination_drive_ = 0;
  bool destination_removable_ = false;
  int32_t free_space_ = 0;
  backup_format::BackupVolumeHeader existing_header_{};
  bool asked_after_first_ = false;
};

}  // namespace kirva::backup
