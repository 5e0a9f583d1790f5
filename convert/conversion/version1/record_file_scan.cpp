#include "convert/conversion/version1/record_file_scan.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/variable_length_records.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/dos_entries.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"

namespace kirva::conversion {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A buffer of the DOS heap: its bytes are reserved from the free-memory figure while it lives.
class HeapBuffer {
 public:
  bool Allocate(std::uint32_t size) {
    auto memory = std::make_unique<dos::MemoryReservation>(size);
    if (!memory->ok()) return false;
    memory_ = std::move(memory);
    bytes_.assign(size, 0);
    return true;
  }
  std::span<std::uint8_t> bytes() { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  // Zeroes the first `count` bytes (a buffer is zero behind what was last read into it).
  void Clear(std::size_t count) {
    std::fill_n(bytes_.begin(), std::min(count, bytes_.size()), std::uint8_t{0});
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<dos::MemoryReservation> memory_;
};

// name.MSG, created (emptied) at the first unreadable record; 0 or the DOS error of a write.
class DumpFile {
 public:
  explicit DumpFile(std::string name) : name_(std::move(name)) {}

  dos::DosError Dump(std::span<const std::uint8_t> head_slot) {
    if (!file_.is_open()) {
      if (dos::DosError error = file_.Create(name_); error != dos::kOk) return error;
    }
    dos::DosError error = Write("Data not readable");
    if (error == dos::kOk) error = Write(kLineEnd);
    if (error == dos::kOk) error = Write("Dump follows");
    if (error == dos::kOk) error = Write(kLineEnd);
    if (error == dos::kOk) error = WriteBytes(head_slot);
    if (error == dos::kOk) error = Write(kLineEnd);
    return error;
  }

 private:
  dos::DosError Write(std::string_view text) {
    return WriteBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
  dos::DosError WriteBytes(std::span<const std::uint8_t> bytes) {
    auto result = file_.Write(bytes);
    if (!result.ok()) return result.error;
    return result.value == bytes.size() ? dos::kOk : dos::kDiskFull;
  }

  std::string name_;
  dos::File file_;
};

void Consume(const ScanOptions& options, const std::string& file_name) {
  if (options.consume) {
    options.consume(file_name);
  } else {
    dos::DeleteFile(file_name);
  }
}

class Scan {
 public:
  Scan(const std::string& name, std::uint32_t slot_length, const RecordConverter& converter,
       ScanCounts& counts)
      : name_(name), slot_length_(slot_length), converter_(converter), counts_(counts),
        dump_(name + ".MSG") {}

  std::uint16_t Run() {
    if (slot_length_ > kVrMaxRecordBytes) return kScanSlotTooLong;
    if (!Grow(slot_length_)) return kScanNoMemory;
    dos::CriticalErrorPromptOff quiet;
    if (dos::DosError error = data_.Open(name_ + ".DAT", dos::kOpenReadWrite); error != dos::kOk)
      return keyed::CodeForDosError(error, false);
    std::int32_t position = 0;
    for (;;) {
      std::int32_t length = 0;
      record_.Clear(last_length_);
      last_length_ = 0;
      if (!Next(position, true, length)) {
        if (std::uint16_t code = SkipUnreadable(position); code != 0) return code;
        continue;
      }
      if (length == 0) break;  // the end of the file
      if (static_cast<std::size_t>(length) > record_.size() &&
          !Grow(static_cast<std::uint32_t>(length)))
        return kScanNoMemory;
      last_length_ = record_.size();  // a read that fails may have filled any part
      if (!Next(position, false, length)) {
        if (std::uint16_t code = SkipUnreadable(position); code != 0) return code;
        continue;
      }
      last_length_ = static_cast<std::size_t>(length);
      ++counts_.records;
      auto record = record_.bytes().first(static_cast<std::size_t>(length));
      if (converter_ && converter_(record)) ++counts_.taken;
    }
    data_.Close();
    return 0;
  }

  // Closes the data file so that the caller may consume it.
  void CloseData() { data_.Close(); }

 private:
  // Reads on from the slot after `position`; a failure leaves `position` at the broken head, which
  // lies after the old position (when it does not, the failure is not that of one record).
  bool Next(std::int32_t& position, bool peek, std::int32_t& length) {
    last_position_ = position;
    VrReadNextRecord(data_.handle(), static_cast<std::int32_t>(slot_length_), position, peek,
                     record_.bytes(), length, kScanLinkLimit, &window_);
    return KfOk();
  }
  // After a failed read: dumps an unreadable record and returns 0 so the scan goes on behind
  // it, or returns the code that ends the scan.
  std::uint16_t SkipUnreadable(std::int32_t position) {
    std::uint16_t code = KfErrorCode();
    bool unreadable = code == kKfRebuildBadRecord || code == kKfShortRead;
    if (!unreadable || position <= last_position_) return code;
    return DumpHead(position);
  }

  // Both buffers to `size` bytes (they never shrink).
  bool Grow(std::uint32_t size) {
    HeapBuffer record, dump;
    if (!record.Allocate(size) || !dump.Allocate(size)) return false;
    record_ = std::move(record);
    dump_buffer_ = std::move(dump);
    return true;
  }

  // The raw slot of the broken head `position` into name.MSG; 0 or the dump's error code.
  std::uint16_t DumpHead(std::int32_t position) {
    ++counts_.unreadable;
    auto slot = dump_buffer_.bytes().first(slot_length_);
    std::fill(slot.begin(), slot.end(), 0);
    auto offset = static_cast<std::uint64_t>(position) * slot_length_;
    if (offset <= UINT32_MAX) {
      auto read = dos::ReadFileAt(data_.handle(), static_cast<std::uint32_t>(offset), slot);
      if (!read.ok()) return keyed::CodeForDosError(read.error, false);
    }
    dos::DosError error = dump_.Dump(slot);
    return error == dos::kOk ? 0 : static_cast<std::uint16_t>(kScanDumpErrorBase + error);
  }

  const std::string& name_;
  std::uint32_t slot_length_;
  const RecordConverter& converter_;
  ScanCounts& counts_;
  HeapBuffer record_;
  HeapBuffer dump_buffer_;
  DumpFile dump_;
  dos::File data_;
  VrReadWindow window_;  // the data file is only read while it is scanned
  std::int32_t last_position_ = 0;
  std::size_t last_length_ = 0;  // bytes of the record buffer the last read filled
};

}  // namespace

std::uint16_t ScanRecordFile(const std::string& name, std::uint32_t slot_length,
                             const RecordConverter& converter, const ScanOptions& options) {
  ScanCounts counts;
  std::uint16_t code = 0;
  {
    Scan scan(name, slot_length, converter, counts);
    code = scan.Run();
    scan.CloseData();
  }  // the buffers are released and the dump file closed here
  if (options.counts != nullptr) *options.counts = counts;
  Consume(options, name + (code == 0 ? ".DAT" : ".IDX"));
  return code;
}

}  // namespace kirva::conversion
