// Records longer than a slot, kept in a keyed record file as a chain of slots of R bytes:
//   head slot:         bytes 0..R-7 the record's first R-6 bytes | word R-6 count | long R-4 next
//   continuation slot: byte 0 = 1 | bytes 1..R-7 the next chunk  | word R-6 count | long R-4 next
// The next number is 0 at the end. A continuation slot starts with 1, so scans for live records
// (first four bytes 0) skip it. Records are 1..65520 bytes. Results go through the engine's OK
// flag and error code; a chain read from disk is checked (counts, links, length, loops) first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "convert/storage/keyed_file/keyed_file_engine.h"

namespace kirva {

inline constexpr int32_t kVrMaxRecordBytes = 65520;

// Stores the record (its first four bytes 0); `recordNumber` receives the head slot's number.
void VrAddRecord(KfFileBlock block, std::span<const uint8_t> record, int32_t& recordNumber);
// Replaces the record at that head; it keeps its number.
void VrRewriteRecord(KfFileBlock block, int32_t recordNumber, std::span<const uint8_t> record);
// Deletes the head and every continuation slot.
void VrDeleteRecord(KfFileBlock block, int32_t recordNumber);
// Copies the record into `buffer` (at most its size, at most 65520); `length` the bytes copied.
void VrReadRecord(KfFileBlock block, int32_t recordNumber, std::span<uint8_t> buffer,
                  int32_t& length);

// The sequential chain reader, straight from the data file's DOS handle: the next record whose
// head lies after slot `position`. Out `length` 0 with OK true at the end of the file. Unless
// peeking, the bytes go to `buffer` and `position` moves to the head. A broken chain (10415) or a
// short read (10070) leaves `position` at the broken head, so the caller can step over it.
// With a read window the slots come from larger reads of the file (see VrReadWindow); the
// results are the same.
class VrReadWindow;
void VrReadNextRecord(int dataHandle, int32_t recordLength, int32_t& position, bool peek,
                      std::span<uint8_t> buffer, int32_t& length, int32_t linkLimit,
                      VrReadWindow* window = nullptr);

// Read-ahead for VrReadNextRecord over one data file scanned in file order: one DOS read fills
// the window and the slots inside it are copied from there. It is valid only while nothing writes
// the file; a read it cannot serve whole (the end of the file, a failure) goes to the file as
// asked, so the reader's results and errors stay those of reading slot by slot.
class VrReadWindow {
 public:
  static constexpr size_t kDefaultBytes = 32768;
  explicit VrReadWindow(size_t bytes = kDefaultBytes) : bytes_(bytes) {}

  // Copies `out.size()` bytes at `offset` of the file on `handle`; false when they are not all
  // in the window, even after filling it anew at `offset`.
  template <typename ReadAhead>
  bool Copy(int handle, int64_t offset, std::span<uint8_t> out, ReadAhead&& read_ahead);

 private:
  bool Holds(int64_t offset, size_t size) const {
    return offset >= start_ && offset - start_ + static_cast<int64_t>(size) <= static_cast<int64_t>(valid_);
  }
  std::vector<uint8_t> bytes_;
  int handle_ = -1;
  int64_t start_ = 0;
  size_t valid_ = 0;
};

template <typename ReadAhead>
bool VrReadWindow::Copy(int handle, int64_t offset, std::span<uint8_t> out, ReadAhead&& read_ahead) {
  if (handle != handle_) {
    handle_ = handle;
    valid_ = 0;
  }
  if (!Holds(offset, out.size())) {
    if (out.size() > bytes_.size()) return false;
    valid_ = 0;
    size_t got = 0;
    if (!read_ahead(offset, std::span<uint8_t>(bytes_), got)) return false;
    start_ = offset;
    valid_ = got;
    if (!Holds(offset, out.size())) return false;
  }
  std::copy_n(bytes_.begin() + (offset - start_), out.size(), out.begin());
  return true;
}

}  // namespace kirva
