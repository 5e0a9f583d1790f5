// The restore engine's compression layer: the pump from exactly one file's compressed bytes in
// the set's logical stream through explode into the open output file. It computes the CRC-32
// of the bytes written, advances the byte counters and reports progress before and after every
// buffer, so the user can cancel (1002). The callbacks reach the engine through explode's
// context pointer. The restore engine derives from this layer, supplies the next-volume step
// and the progress report (its dialog), creates the output file and checks the sum.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/dos_files.h"
#include "tools/backup/engines/progress_action.h"
#include "tools/backup/set_format/volume_reader.h"
#include "tools/backup/engines/work_buffer.h"

namespace kirva {

class RestoreCompression : public VolumeReader {
 public:
  using VolumeReader::VolumeReader;

  // Takes the explode work buffer; false (nothing allocated) in low memory (1001).
  virtual bool AllocateWorkBuffer();
  virtual void FreeWorkBuffer();
  virtual uint32_t UpdateCheckSum(const uint8_t* buffer, size_t count, uint32_t running);
  // Decompresses up to remaining_compressed() bytes of the set into output_file(), leaving the
  // CRC-32 of what was written in running_check_sum(). Unless a cancel or DOS error already
  // ended it, 1007 is reported when explode fails, when the stream's end code is not in its
  // last stated byte (bytes left over after it) or when it gives another number of bytes than
  // the entry's uncompressed size.
  virtual void DecompressFile(BackupFileEntry& entry);

  // The engine's progress report; false when the user has cancelled.
  virtual bool Progress(ProgressAction action, std::string_view item) = 0;

  dos::File& output_file() { return output_; }
  int32_t& remaining_compressed() { return remaining_compressed_; }
  uint32_t& running_check_sum() { return running_check_sum_; }
  int32_t uncompressed_bytes_written() const { return uncompressed_bytes_written_; }
  // What the progress dialog shows: total, compressed read, uncompressed written.
  ProgressCounters progress_counters() const {
    return {set_header().total_size, compressed_bytes_read(), uncompressed_bytes_written_};
  }
  WorkBuffer& work_buffer() { return work_buffer_; }

 private:
  static uint16_t ReadCompressed(uint8_t* buffer, uint16_t& count, void* context);
  static uint16_t WriteRestored(const uint8_t* buffer, uint16_t& count, void* context);

  WorkBuffer work_buffer_;
  dos::File output_;
  BackupFileEntry* current_ = nullptr;
  uint32_t running_check_sum_ = 0;
  int32_t remaining_compressed_ = 0;
  int32_t uncompressed_bytes_written_ = 0;
  int64_t file_bytes_written_ = 0;  // of the current file
};

}  // namespace kirva
