// The writer side of a backup set: the backup engine's layer that owns the set header, the
// file table and the open volume, and appends to the set's logical stream across volumes.
// When a volume is needed (none open, or the disk is full) it calls NextVolume, the engine's
// next-volume step, which the backup engine supplies. Every failure goes into the status; each
// operation does nothing while the status is non-zero (RewriteSetHeader included).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/backup/set_format/backup_file_entry.h"
#include "tools/backup/set_format/backup_set_format.h"
#include "tools/backup/set_format/operation_status.h"
#include "tools/backup/set_format/volume_media.h"

namespace kirva {

class VolumeWriter {
 public:
  // `media` must outlive the writer.
  explicit VolumeWriter(VolumeMedia& media) : media_(media) {}
  virtual ~VolumeWriter();
  VolumeWriter(const VolumeWriter&) = delete;
  VolumeWriter& operator=(const VolumeWriter&) = delete;

  // The destination directory + the volume file name.
  std::string VolumeFileName() const;
  // The file the volumes are written to: the volume file itself, unless the engine has the set
  // written under another name (beside an older set that must stay until this one is complete).
  std::string WritingFileName() const;
  void set_writing_file_name(std::string path) { writing_file_name_ = std::move(path); }
  // Does nothing if a volume is open. Clears the file's read-only attribute, opens it read/write
  // (created or truncated when `create`), and when creating writes the volume's header through
  // WriteStream: for volume 1 the set header and the provisional table of the stored entries.
  void OpenVolumeForWriting(uint16_t volume, bool create);
  // Appends to the logical stream, filling each volume to the last byte it takes.
  void WriteStream(const uint8_t* bytes, size_t count);
  // With `stamp`: sets the file's date and time to the set's, closes, marks it read-only.
  void CloseVolume(bool stamp);
  // Writes the final set header (complete flag 1) and table over the provisional ones in
  // volume 1 and closes it with the stamp. The header and table must lie within volume 1 (the
  // engine's free-space minimum sees to that); if they reached past it, DOS error 101 is
  // reported rather than leaving a set whose table cannot be trusted.
  void RewriteSetHeader();
  // The reinserted-volume check against this backup's date and time; the file is closed again.
  bool CheckVolume(uint16_t volume);

  OperationStatus& status() { return status_; }
  backup_format::BackupSetHeader& set_header() { return set_header_; }
  const backup_format::BackupSetHeader& set_header() const { return set_header_; }
  BackupFileTable& table() { return table_; }
  std::string& destination_directory() { return destination_directory_; }
  int32_t compressed_bytes_written() const { return compressed_bytes_written_; }
  uint16_t volume_number() const { return set_header_.volume_count; }
  bool volume_open() const { return file_ != nullptr; }

 protected:
  // The engine's next-volume step: moves to the next volume and leaves it open for writing
  // (normally through OpenVolumeForWriting with create set). Returns false on failure, having
  // reported why.
  virtual bool NextVolume() = 0;

  void set_volume_number(uint16_t volume) { set_header_.volume_count = volume; }
  VolumeMedia& media() { return media_; }

 private:
  bool ObtainVolume();
  std::vector<uint8_t> HeaderAndTable(bool provisional) const;

  VolumeMedia& media_;
  OperationStatus status_;
  std::string destination_directory_;
  std::string writing_file_name_;  // empty: the volume file
  backup_format::BackupSetHeader set_header_;
  BackupFileTable table_;
  int32_t compressed_bytes_written_ = 0;
  std::unique_ptr<VolumeFile> file_;
  uint16_t open_volume_ = 0;
  size_t volume_bytes_ = 0;           // written to the open volume since it was opened
  uint32_t volume1_bytes_ = 0;        // bytes of the logical stream held by volume 1
};

}  // namespace kirva
