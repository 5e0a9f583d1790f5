// The reader side of a backup set: the restore engine's layer that reads the set header and
// the file table and takes the set's logical stream from the volumes in order. When a volume is
// needed (none open, or the open one has ended) it calls NextVolume, the engine's next-volume
// step, which the restore engine supplies. Every failure goes into the status; a stream cut
// short, a truncated volume or a table announcing more entries than the set holds ends with a
// status code (from the step that finds no further volume), never with a loop or a crash.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/backup/set_format/backup_file_entry.h"
#include "tools/backup/set_format/backup_set_format.h"
#include "tools/backup/set_format/operation_status.h"
#include "tools/backup/set_format/volume_media.h"

namespace kirva {

// Turbo Pascal's run-time error for a read that does not go through.
inline constexpr uint16_t kDosDiskReadError = 100;

class VolumeReader {
 public:
  // `media` must outlive the reader.
  explicit VolumeReader(VolumeMedia& media) : media_(media) {}
  virtual ~VolumeReader();
  VolumeReader(const VolumeReader&) = delete;
  VolumeReader& operator=(const VolumeReader&) = delete;

  // The source directory + the volume file name.
  std::string VolumeFileName() const;
  // Does nothing if a volume is open; opens the volume file read-only.
  void OpenVolumeForReading(uint16_t volume);
  // See CheckVolumeFile; on success the volume stays open after its header.
  bool CheckVolume(uint16_t volume);
  // Reads the set header from volume 1 and the file table after it (across volumes). Fails
  // with 1005 for a set whose final header was never written, 1007 for a header or an entry
  // that fails the checks of set_check.h or a total that is not the sum of the entries' sizes,
  // and 1001 when the table cannot be held in memory.
  void ReadSetHeader();
  // After the last stream: 1007 unless the stream ends exactly at the end of the last volume
  // the header counts (no byte of any volume left unread).
  void CheckSetEnd();
  // Reads the next `count` bytes of the logical stream into `bytes`.
  void ReadStream(uint8_t* bytes, size_t count);
  void CloseVolume();

  OperationStatus& status() { return status_; }
  const backup_format::BackupSetHeader& set_header() const { return set_header_; }
  BackupFileTable& table() { return table_; }
  std::string& source_directory() { return source_directory_; }
  int32_t compressed_bytes_read() const { return compressed_bytes_read_; }
  uint16_t volume_number() const { return volume_number_; }
  bool volume_open() const { return file_ != nullptr; }

 protected:
  // The engine's next-volume step: adds 1 to the volume number, obtains that volume and leaves
  // it open (checked and after its header, or opened at its start). Returns false on failure,
  // having reported why.
  virtual bool NextVolume() = 0;

  void set_volume_number(uint16_t volume) { volume_number_ = volume; }
  VolumeMedia& media() { return media_; }

 private:
  bool ObtainVolume();

  VolumeMedia& media_;
  OperationStatus status_;
  std::string source_directory_;
  backup_format::BackupSetHeader set_header_;
  BackupFileTable table_;
  int32_t compressed_bytes_read_ = 0;
  std::unique_ptr<VolumeFile> file_;
  uint16_t volume_number_ = 0;
};

}  // namespace kirva
