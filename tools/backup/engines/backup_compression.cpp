#include "tools/backup/engines/backup_compression.h"

#include "platform/implode/compression_kit.h"

namespace kirva {

bool BackupCompression::AllocateWorkBuffer() {
  return work_buffer_.Allocate(kImplodeWorkBufferSize, kBackupWorkBufferHeapShare);
}

void BackupCompression::FreeWorkBuffer() { work_buffer_.Free(); }

uint32_t BackupCompression::UpdateCheckSum(const uint8_t* buffer, size_t count, uint32_t running) {
  return crc32(buffer, count, running);
}

void BackupCompression::CompressFile(BackupFileEntry& entry) {
  current_ = &entry;
  entry.check_sum = 0xFFFFFFFFu;
  entry.compressed_size = 0;
  file_bytes_read_ = 0;
  int result = kImplodeBadData;
  if (work_buffer_.data() != nullptr && work_buffer_.size() >= kImplodeWorkBufferSize) {
    result = implode(&ReadSource, &WriteCompressed, work_buffer_.data(), this, kImplodeBinary,
                     4096);
  }
  entry.check_sum = ~entry.check_sum;
  current_ = nullptr;
  // A file that changed while it was read is stored as read: its entry and the set's total
  // tell the bytes of its stream, whatever the directory said before.
  if (status().ok()) {
    const int64_t total = int64_t{set_header().total_size} - entry.uncompressed_size + file_bytes_read_;
    if (total > kLargestSize) {
      status().Report(kStatusTooLarge);
    } else {
      entry.uncompressed_size = static_cast<int32_t>(file_bytes_read_);
      set_header().total_size = static_cast<int32_t>(total);
    }
  }
  // A cancel or a DOS error ends implode through a refused write; the status then already
  // says why, and that code is the one the user should see.
  if (result != kImplodeOk && status().ok()) status().Report(kStatusCompressionFailed);
}

void BackupCompression::BackUpFile(BackupFileEntry& entry) {
  // Read access is all the backup needs; a read-only data file is backed up like any other.
  status().Report(source_.Open(entry.full_path, dos::kOpenRead));
  if (status().ok()) CompressFile(entry);
  status().Report(source_.Close());
  if (status().ok() && !Progress(ProgressAction::kDone, entry.name)) {
    status().Report(kStatusUserQuit);
  }
}

bool BackupCompression::SourceAtEnd() {
  const auto position = source_.Seek(0, dos::SeekOrigin::kCurrent);
  status().Report(position.error);
  const auto size = source_.Size();
  status().Report(size.error);
  return !status().ok() || position.value >= size.value;
}

uint16_t BackupCompression::ReadSource(uint8_t* buffer, uint16_t& count, void* context) {
  auto* self = static_cast<BackupCompression*>(context);
  if (self == nullptr || self->current_ == nullptr || !self->status().ok()) return 0;
  if (self->SourceAtEnd()) return 0;
  BackupFileEntry& entry = *self->current_;
  if (!self->Progress(ProgressAction::kReading, entry.name)) {
    self->status().Report(kStatusUserQuit);
    return 0;
  }
  const auto read = self->source_.Read({buffer, count});
  self->status().Report(read.error);
  const uint16_t got = read.ok() ? static_cast<uint16_t>(read.value) : 0;
  // A file grown to 2 GB while it is read has no size a long can state.
  if (self->file_bytes_read_ + got > kLargestSize) self->status().Report(kStatusTooLarge);
  self->file_bytes_read_ += got;
  self->last_read_count_ = got;
  self->uncompressed_bytes_read_ =
      static_cast<int32_t>(static_cast<uint32_t>(self->uncompressed_bytes_read_) + got);
  if (!self->status().ok()) return 0;
  entry.check_sum = self->UpdateCheckSum(buffer, got, entry.check_sum);
  // A cancel here still hands over this buffer; the next read returns 0.
  if (!self->Progress(ProgressAction::kCompressing, entry.name)) {
    self->status().Report(kStatusUserQuit);
  }
  count = got;
  return got;
}

uint16_t BackupCompression::WriteCompressed(const uint8_t* buffer, uint16_t& count,
                                            void* context) {
  auto* self = static_cast<BackupCompression*>(context);
  if (self == nullptr || self->current_ == nullptr || !self->status().ok()) return 0;
  if (!self->Progress(ProgressAction::kWriting, self->current_->name)) {
    self->status().Report(kStatusUserQuit);
  } else {
    self->WriteStream(buffer, count);
  }
  if (!self->status().ok()) return 0;
  self->current_->compressed_size =
      static_cast<int32_t>(static_cast<uint32_t>(self->current_->compressed_size) + count);
  return count;
}

}  // namespace kirva
