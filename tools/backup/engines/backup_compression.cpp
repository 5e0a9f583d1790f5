#include "tools/backup/engines/backup_compression.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dos/critical_error.h"
#include "platform/dos/drive_table.h"
#include "platform/implode/compression_kit.h"

namespace kirva {
namespace {

// Implode asks for its input in pieces of at most this many bytes and writes at least this many
// at a time; a stream compressed ahead goes to the set in pieces of the same size.
constexpr uint16_t kPieceBytes = 8192;
constexpr uint16_t kStreamPieceBytes = 4096;

// The whole of a file read through DOS with no critical-error prompt; nothing when it cannot be
// read so, is larger than `limit`, or lies on a removable disk (which may be out of its drive
// for the set's disks in the meantime).
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t limit) {
  if (path.size() < 2 || path[1] != ':') return std::nullopt;
  const auto drive = dos::DriveAssignmentOf(path[0]);
  if (!drive || dos::IsFloppyKind(drive->kind)) return std::nullopt;
  dos::CriticalErrorPromptOff no_prompt;
  dos::File file;
  if (file.Open(path, dos::kOpenRead) != dos::kOk) return std::nullopt;
  const auto size = file.Size();
  if (!size.ok() || size.value > limit) return std::nullopt;
  try {
    std::vector<uint8_t> bytes(size.value);
    size_t got = 0;
    while (got < bytes.size()) {
      const size_t piece = std::min<size_t>(kPieceBytes, bytes.size() - got);
      const auto read = file.Read({bytes.data() + got, piece});
      if (!read.ok() || read.value == 0) return std::nullopt;
      got += read.value;
    }
    if (file.Close() != dos::kOk) return std::nullopt;
    return bytes;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

BackupCompression::~BackupCompression() = default;

int BackupCompression::CompressAheadThreads() const {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors > 1 ? static_cast<int>(std::min(processors - 1, 3u)) : 0;
}

void BackupCompression::CompressAheadFrom(size_t index) {
  if (ahead_ == nullptr) {
    const int threads = CompressAheadThreads();
    if (threads <= 0) return;
    ahead_ = std::make_unique<CompressAhead>(threads, kBytesCompressedAhead);
    next_ahead_ = index;
  }
  if (next_ahead_ < index) next_ahead_ = index;
  while (next_ahead_ < table().size()) {
    const BackupFileEntry& entry = table()[next_ahead_];
    // What the directory said; a file read ahead that has grown meanwhile is simply left out.
    if (entry.uncompressed_size < 0 ||
        static_cast<size_t>(entry.uncompressed_size) > kLargestFileCompressedAhead) {
      ++next_ahead_;
      continue;
    }
    if (!ahead_->CanStart(static_cast<size_t>(entry.uncompressed_size))) return;
    auto bytes = ReadWholeFile(entry.full_path, kLargestFileCompressedAhead);
    if (bytes) ahead_->Start(next_ahead_, std::move(*bytes));  // refused when it no longer fits
    ++next_ahead_;
  }
}

void BackupCompression::StopCompressingAhead() { ahead_.reset(); }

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
  bool written = false;
  const BackupFileEntry* const first = table().data();
  const std::less<const BackupFileEntry*> before;
  if (ahead_ != nullptr && !table().empty() && !before(&entry, first) &&
      before(&entry, first + table().size()) && ahead_->Has(static_cast<size_t>(&entry - first))) {
    // The wait makes no report, so a run's reports are the same however the threads fare; a
    // cancel meanwhile is seen at the first read of the file.
    const auto ahead = ahead_->Take(static_cast<size_t>(&entry - first));
    if (ahead) written = WriteCompressedAhead(entry, *ahead, result);
  }
  if (!written && work_buffer_.data() != nullptr && work_buffer_.size() >= kImplodeWorkBufferSize) {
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

bool BackupCompression::WriteCompressedAhead(BackupFileEntry& entry, const CompressedAhead& ahead,
                                             int& result) {
  const int32_t read_before = uncompressed_bytes_read_;
  std::vector<uint8_t> piece(kPieceBytes);
  size_t offset = 0;
  bool same = true;
  for (;;) {
    uint16_t count = kPieceBytes;
    const uint16_t got = ReadSource(piece.data(), count, this);
    if (got == 0) break;
    if (offset + got > ahead.content.size() ||
        std::memcmp(piece.data(), ahead.content.data() + offset, got) != 0) {
      same = false;
      break;
    }
    offset += got;
  }
  if (!status().ok()) {
    result = kImplodeWriteFailed;  // the status says why, as when implode reads in turn
    return true;
  }
  if (!same || offset != ahead.content.size()) {
    // Changed since it was read ahead: compressed now, from its start.
    status().Report(source_.Seek(0, dos::SeekOrigin::kStart).error);
    entry.check_sum = 0xFFFFFFFFu;
    file_bytes_read_ = 0;
    uncompressed_bytes_read_ = read_before;
    return !status().ok();
  }
  for (size_t at = 0; at < ahead.stream.size();) {
    uint16_t count = static_cast<uint16_t>(std::min<size_t>(kStreamPieceBytes, ahead.stream.size() - at));
    if (WriteCompressed(ahead.stream.data() + at, count, this) != count) {
      result = kImplodeWriteFailed;
      return true;
    }
    at += count;
  }
  result = kImplodeOk;
  return true;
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
