// The backup engine's compression layer: the pump from one data file through implode into the
// set's logical stream. It computes each file's CRC-32 and compressed size, advances the byte
// counters and reports progress before and after every buffer, so the user can cancel (1002).
// The callbacks reach the engine through implode's context pointer. The backup engine derives
// from this layer, supplies the next-volume step and the progress report (its dialog).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/dos/dos_files.h"
#include "tools/backup/engines/compress_ahead.h"
#include "tools/backup/engines/progress_action.h"
#include "tools/backup/set_format/volume_writer.h"
#include "tools/backup/engines/work_buffer.h"

namespace kirva {

// The DOS heap a backup run's work buffer takes: a run in less memory ends in low memory (1001).
// What the compressor needs beyond it comes from the host.
inline constexpr size_t kBackupWorkBufferHeapShare = 35256;

// Files of at most this many bytes are compressed ahead of their turn, at most this many bytes
// of them at once.
inline constexpr size_t kLargestFileCompressedAhead = 16u << 20;
inline constexpr size_t kBytesCompressedAhead = 48u << 20;

class BackupCompression : public VolumeWriter {
 public:
  using VolumeWriter::VolumeWriter;
  ~BackupCompression() override;

  // Takes the implode work buffer; false (nothing allocated) in low memory, which the engine
  // reports as 1001.
  virtual bool AllocateWorkBuffer();
  virtual void FreeWorkBuffer();
  virtual uint32_t UpdateCheckSum(const uint8_t* buffer, size_t count, uint32_t running);
  // Compresses the open source file into the set, filling the entry's check sum and sizes;
  // the uncompressed size (and the set's total with it) becomes the number of bytes read, so a
  // file that grew or shrank meanwhile is stored consistently. An implode failure is reported
  // as 1007 unless a cancel or DOS error already ended it; a file or total reaching 2 GB, 1011.
  virtual void CompressFile(BackupFileEntry& entry);
  // The whole of one file: opens its source (full path) read-only, compresses it, closes it,
  // and reports Done (a cancel there gives 1002). Errors go into the status.
  void BackUpFile(BackupFileEntry& entry);

  // Other threads compress the files of the table from `index` on ahead of their turn, as far
  // as threads and memory allow: each is read whole through DOS (no prompt; a file that cannot
  // be read so is left to its turn) and imploded in memory. In its turn such a file is read
  // again as always, piece by piece with every report and check, and its stream is written only
  // when the bytes are those compressed; otherwise it is compressed then. The set is the same
  // byte for byte as one written in turn.
  void CompressAheadFrom(size_t index);
  // Stops every file still being compressed ahead.
  void StopCompressingAhead();
  // The threads that compress ahead: one fewer than the processors, at most three.
  virtual int CompressAheadThreads() const;

  // The engine's progress report; false when the user has cancelled. `item` is the entry's
  // name, the path being erased or the formatting text.
  virtual bool Progress(ProgressAction action, std::string_view item) = 0;

  int32_t uncompressed_bytes_read() const { return uncompressed_bytes_read_; }
  // What the progress dialog shows: total, uncompressed read, compressed written.
  ProgressCounters progress_counters() const {
    return {set_header().total_size, uncompressed_bytes_read_, compressed_bytes_written()};
  }
  uint16_t last_read_count() const { return last_read_count_; }
  WorkBuffer& work_buffer() { return work_buffer_; }

 private:
  static uint16_t ReadSource(uint8_t* buffer, uint16_t& count, void* context);
  static uint16_t WriteCompressed(const uint8_t* buffer, uint16_t& count, void* context);
  bool SourceAtEnd();
  // The file's turn with its stream compressed ahead; false (nothing written, the source back
  // at its start, the counters as before) when the bytes read now are not those compressed.
  bool WriteCompressedAhead(BackupFileEntry& entry, const CompressedAhead& ahead, int& result);

  WorkBuffer work_buffer_;
  dos::File source_;
  BackupFileEntry* current_ = nullptr;
  uint16_t last_read_count_ = 0;
  int32_t uncompressed_bytes_read_ = 0;
  int64_t file_bytes_read_ = 0;  // of the current file
  std::unique_ptr<CompressAhead> ahead_;
  size_t next_ahead_ = 0;  // the first table index not yet looked at for compressing ahead
};

// The largest size a set can state (its sizes are longs).
inline constexpr int64_t kLargestSize = 0x7FFFFFFF;

}  // namespace kirva
