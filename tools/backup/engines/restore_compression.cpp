#include "tools/backup/engines/restore_compression.h"

#include "platform/implode/compression_kit.h"

namespace kirva {

bool RestoreCompression::AllocateWorkBuffer() {
  return work_buffer_.Allocate(kExplodeWorkBufferSize);
}

void RestoreCompression::FreeWorkBuffer() { work_buffer_.Free(); }

uint32_t RestoreCompression::UpdateCheckSum(const uint8_t* buffer, size_t count,
                                            uint32_t running) {
  return crc32(buffer, count, running);
}

void RestoreCompression::DecompressFile(BackupFileEntry& entry) {
  current_ = &entry;
  running_check_sum_ = 0xFFFFFFFFu;
  file_bytes_written_ = 0;
  int result = kImplodeBadData;
  size_t unused = 0;
  if (work_buffer_.data() != nullptr && work_buffer_.size() >= kExplodeWorkBufferSize) {
    result = explode(&ReadCompressed, &WriteRestored, work_buffer_.data(), this, unused);
  }
  running_check_sum_ = ~running_check_sum_;
  current_ = nullptr;
  // A cancel or a DOS error ends explode through refused input or output; the status then
  // already says why, and that code is the one the user should see. Otherwise the stream must
  // be whole (an empty file's too), end with the last of its bytes (none left unread, none
  // read past the end code), and give exactly the size its entry states.
  const bool whole = result == kImplodeOk && remaining_compressed_ == 0 && unused == 0 &&
                     file_bytes_written_ == static_cast<int64_t>(entry.uncompressed_size);
  if (!whole && status().ok()) status().Report(kStatusCompressionFailed);
}

uint16_t RestoreCompression::ReadCompressed(uint8_t* buffer, uint16_t& count, void* context) {
  auto* self = static_cast<RestoreCompression*>(context);
  if (self == nullptr || self->current_ == nullptr || !self->status().ok()) return 0;
  // Never past this file's stream: what follows belongs to the next file (or a damaged
  // entry's negative size, which counts as nothing left).
  if (self->remaining_compressed_ < static_cast<int32_t>(count)) {
    count = static_cast<uint16_t>(self->remaining_compressed_ > 0 ? self->remaining_compressed_ : 0);
  }
  const std::string_view name = self->current_->name;
  if (!self->Progress(ProgressAction::kReading, name)) {
    self->status().Report(kStatusUserQuit);
    return 0;
  }
  self->ReadStream(buffer, count);
  self->remaining_compressed_ -= count;
  if (!self->Progress(ProgressAction::kDecompressing, name)) {
    self->status().Report(kStatusUserQuit);
    return 0;
  }
  return self->status().ok() ? count : 0;
}

uint16_t RestoreCompression::WriteRestored(const uint8_t* buffer, uint16_t& count,
                                           void* context) {
  auto* self = static_cast<RestoreCompression*>(context);
  if (self == nullptr || self->current_ == nullptr || !self->status().ok()) return 0;
  self->running_check_sum_ = self->UpdateCheckSum(buffer, count, self->running_check_sum_);
  if (!self->Progress(ProgressAction::kWriting, self->current_->name)) {
    self->status().Report(kStatusUserQuit);
  } else {
    const auto written = self->output_.Write({buffer, count});
    self->uncompressed_bytes_written_ = static_cast<int32_t>(
        static_cast<uint32_t>(self->uncompressed_bytes_written_) + count);
    self->file_bytes_written_ += count;
    self->status().Report(written.error);
  }
  return self->status().ok() ? count : 0;
}

}  // namespace kirva
