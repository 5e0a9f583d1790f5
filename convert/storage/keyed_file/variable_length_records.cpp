#include "convert/storage/keyed_file/variable_length_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "common/byte_fields.h"
#include "convert/storage/keyed_file/dos_file.h"
#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/keyed_file_format.h"
#include "platform/dos/dos_memory.h"

namespace kirva {

using namespace keyed;

namespace {

constexpr int kTrailerBytes = 6;  // word count, long next
constexpr uint8_t kContinuationMark = 1;

// With R = 100 a head carries 94 record bytes and a continuation 93, since its mark takes one
// byte.
struct SlotShape {
  int32_t length;  // R
  int32_t HeadBytes() const { return length - kTrailerBytes; }
  int32_t ChunkBytes() const { return length - kTrailerBytes - 1; }
};

// The count covers this slot's bytes alone, not the whole record. It comes unchecked from disk, so
// the readers compare it with HeadBytes or ChunkBytes before copying.
int Count(std::span<const uint8_t> slot, const SlotShape& shape) {
  return ReadU16(slot, static_cast<size_t>(shape.length - kTrailerBytes)).value_or(0);
}

// The link is signed, so a damaged one can be negative; VrReadNextRecord tests for that before
// computing a file offset.
int32_t Next(std::span<const uint8_t> slot, const SlotShape& shape) {
  return ReadI32(slot, static_cast<size_t>(shape.length - 4)).value_or(0);
}

void SetTrailer(std::span<uint8_t> slot, const SlotShape& shape, int count, int32_t next) {
  WriteU16(slot, static_cast<size_t>(shape.length - kTrailerBytes), static_cast<uint16_t>(count));
  WriteI32(slot, static_cast<size_t>(shape.length - 4), next);
}

// The layer's one slot buffer, grown for a file with longer slots; its memory comes from the
// free-memory figure and stays taken, as the buffer stays.
struct SlotBuffer {
  std::vector<uint8_t> bytes;
  std::unique_ptr<dos::MemoryReservation> memory;
};

SlotBuffer& Buffer() {
  static SlotBuffer* buffer = new SlotBuffer();  // kept to the end: no order of destruction
  return *buffer;
}

// A slot buffer of R bytes (10040 when memory for it runs out).
std::span<uint8_t> Slot(int32_t length) {
  SlotBuffer& buffer = Buffer();
  if (buffer.bytes.size() < static_cast<size_t>(length)) {
    // The old reservation is still held while the new one is made. If that fails, the old buffer
    // stays as it was and can still serve shorter slots.
    auto memory = std::make_unique<dos::MemoryReservation>(static_cast<uint32_t>(length));
    if (!memory->ok()) {
      Fail(kKfNoMemoryVariableBuffer);
      return {};
    }
    buffer.memory = std::move(memory);
    // Growing may move the bytes, which ends spans handed out earlier. Within one operation the
    // length is constant, so only its first Slot call can grow the buffer.
    buffer.bytes.assign(static_cast<size_t>(length), 0);
  }
  // The span covers exactly R bytes even when the buffer is longer, and still holds whatever its
  // last user left there.
  return std::span<uint8_t>(buffer.bytes.data(), static_cast<size_t>(length));
}

bool CheckLength(size_t length) {
  return (length >= 1 && length <= static_cast<size_t>(kVrMaxRecordBytes)) || Fail(kKfDosError);
}

// Adds the continuation slots for record bytes from `from` on, last chunk first; `first` gets
// the number of the slot holding the first chunk (0 when there is no tail).
bool AddTail(KfFileBlock block, std::span<const uint8_t> record, const SlotShape& shape,
             int32_t& first) {
  first = 0;
  size_t from = static_cast<size_t>(shape.HeadBytes());
  if (record.size() <= from) return true;
  size_t chunk = static_cast<size_t>(shape.ChunkBytes());
  // Rounds up: for 250 bytes and R = 100, the 156 bytes after the head need (156 + 92) / 93 = 2
  // chunks, of 93 and 63 bytes.
  size_t chunks = (record.size() - from + chunk - 1) / chunk;
  std::span<uint8_t> slot = Slot(shape.length);
  int32_t next = 0;
  // Working from the last chunk back means the following slot's number is already known: `next` is
  // 0 for the end of the chain, then the number the engine gave the previous insert.
  for (size_t i = chunks; i-- > 0;) {
    size_t start = from + i * chunk;
    size_t bytes = std::min(chunk, record.size() - start);
    // The buffer still holds the previous chunk, whose bytes would otherwise follow a shorter one
    // into the file.
    std::fill(slot.begin(), slot.end(), 0);
    slot[0] = kContinuationMark;
    std::memcpy(slot.data() + 1, record.data() + start, bytes);
    SetTrailer(slot, shape, static_cast<int>(bytes), next);
    int32_t number = 0;
    KfInsertRecord(block, number, slot);
    if (!KfOk()) return false;
    next = number;
  }
  first = next;
  return true;
}

// Returns the shared buffer, so the result must be written before another slot is built or read.
// Record bytes past HeadBytes are left out here; they are in the chain that `next` names.
std::span<uint8_t> HeadSlot(std::span<const uint8_t> record, const SlotShape& shape,
                            int32_t next) {
  std::span<uint8_t> slot = Slot(shape.length);
  std::fill(slot.begin(), slot.end(), 0);
  size_t bytes = std::min(record.size(), static_cast<size_t>(shape.HeadBytes()));
  std::memcpy(slot.data(), record.data(), bytes);
  SetTrailer(slot, shape, static_cast<int>(bytes), next);
  return slot;
}

// Asking for the buffer here reports a lack of memory before the file is changed.
bool Shape(KfFileBlock block, SlotShape& shape) {
  shape.length = KfRecordLength(block);
  return KfOk() && !Slot(shape.length).empty();
}

// Deletes the chain starting at `number`; a chain longer than the file has slots is a loop.
bool DeleteChain(KfFileBlock block, int32_t number, const SlotShape& shape) {
  int32_t slots = KfAllocatedRecords(block);
  std::span<uint8_t> slot = Slot(shape.length);
  for (int32_t steps = 0; number != 0; ++steps) {
    if (steps > slots) return Fail(kKfRebuildBadRecord);
    KfReadRecord(block, number, slot);
    if (!KfOk()) return false;
    // The link is taken out before the slot is removed, as it is the only way on to the rest of
    // the chain.
    int32_t next = Next(slot, shape);
    KfRemoveRecord(block, number);
    if (!KfOk()) return false;
    number = next;
  }
  return true;
}

}  // namespace

// When the tail cannot be stored, no head is written and `recordNumber` is left untouched.
void VrAddRecord(KfFileBlock block, std::span<const uint8_t> record, int32_t& recordNumber) {
  ClearResult();
  SlotShape shape{};
  if (!Shape(block, shape) || !CheckLength(record.size())) return;
  int32_t first = 0;
  if (!AddTail(block, record, shape, first)) return;
  KfInsertRecord(block, recordNumber, HeadSlot(record, shape, first));
}

void VrRewriteRecord(KfFileBlock block, int32_t recordNumber, std::span<const uint8_t> record) {
  ClearResult();
  SlotShape shape{};
  if (!Shape(block, shape) || !CheckLength(record.size())) return;
  std::span<uint8_t> old = Slot(shape.length);
  KfReadRecord(block, recordNumber, old);
  if (!KfOk()) return;
  // `old` lies in the shared buffer, which DeleteChain and AddTail overwrite. Only its link is
  // needed, because the head is rebuilt whole.
  int32_t oldNext = Next(old, shape);
  if (oldNext != 0 && !DeleteChain(block, oldNext, shape)) return;
  int32_t first = 0;
  if (!AddTail(block, record, shape, first)) return;
  KfWriteRecord(block, recordNumber, HeadSlot(record, shape, first));
}

void VrDeleteRecord(KfFileBlock block, int32_t recordNumber) {
  ClearResult();
  SlotShape shape{};
  if (!Shape(block, shape)) return;
  // A head has the same trailer as a continuation, so the walk starts with it and removes it
  // first. Number 0 ends the walk at once and deletes nothing.
  DeleteChain(block, recordNumber, shape);
}

void VrReadRecord(KfFileBlock block, int32_t recordNumber, std::span<uint8_t> buffer,
                  int32_t& length) {
  ClearResult();
  // Stays 0 on every failure, even if part of the record has already been copied to the buffer.
  length = 0;
  SlotShape shape{};
  if (!Shape(block, shape)) return;
  size_t room = std::min(buffer.size(), static_cast<size_t>(kVrMaxRecordBytes));
  int32_t slots = KfAllocatedRecords(block);
  std::span<uint8_t> slot = Slot(shape.length);
  KfReadRecord(block, recordNumber, slot);
  if (!KfOk()) return;
  int count = Count(slot, shape);
  // A larger count would copy the trailer, or bytes past the slot, as record data.
  if (count > shape.HeadBytes()) {
    Fail(kKfRebuildBadRecord);
    return;
  }
  size_t done = std::min(room, static_cast<size_t>(count));
  std::memcpy(buffer.data(), slot.data(), done);
  int32_t next = Next(slot, shape);
  // A full buffer ends the loop without an error even if links remain. The step count is needed
  // because a loop of empty slots would never fill the room.
  for (int32_t steps = 0; next != 0 && done < room; ++steps) {
    if (steps > slots) {
      Fail(kKfRebuildBadRecord);
      return;
    }
    KfReadRecord(block, next, slot);
    if (!KfOk()) return;
    count = Count(slot, shape);
    if (count > shape.ChunkBytes()) {
      Fail(kKfRebuildBadRecord);
      return;
    }
    size_t bytes = std::min(room - done, static_cast<size_t>(count));
    std::memcpy(buffer.data() + done, slot.data() + 1, bytes);
    done += bytes;
    next = Next(slot, shape);
  }
  length = static_cast<int32_t>(done);
}

void VrReadNextRecord(int dataHandle, int32_t recordLength, int32_t& position, bool peek,
                      std::span<uint8_t> buffer, int32_t& length, int32_t linkLimit,
                      VrReadWindow* window) {
  ClearResult();
  length = 0;
  // A slot counts its bytes in a word: a longer slot cannot be a slot of this format.
  if (recordLength < kMinRecordLength || recordLength > kVrMaxRecordBytes + kTrailerBytes + 1) {
    Fail(kKfRebuildBadRecord);
    return;
  }
  SlotShape shape{recordLength};
  DosFile data;
  data.Borrow(dataHandle);
  std::span<uint8_t> slot = Slot(recordLength);
  if (slot.empty()) return;
  auto offset = [&](int32_t n) { return static_cast<int64_t>(n) * recordLength; };
  auto from_window = [&](int64_t at, std::span<uint8_t> bytes) {
    return window != nullptr &&
           window->Copy(dataHandle, at, bytes, [&](int64_t from, std::span<uint8_t> into, size_t& got) {
             return data.ReadAheadAt(from, into, got);
           });
  };
  auto read_some = [&](int64_t at, std::span<uint8_t> bytes, size_t& got) {
    got = bytes.size();
    return from_window(at, bytes) || data.ReadSomeAt(at, bytes, got);
  };
  auto read = [&](int64_t at, std::span<uint8_t> bytes) { return from_window(at, bytes) || data.ReadAt(at, bytes); };

  // 1. The next head: the first slot after the position whose first four bytes are 0.
  int32_t head = position < 0 ? 1 : position + 1;
  for (;; ++head) {
    std::array<uint8_t, 4> first{};
    size_t got = 0;
    if (!read_some(offset(head), first, got)) return;
    if (got < first.size()) return;  // the end of the file: no more records
    if (ReadI32(first, 0).value_or(1) == 0) break;
    if (head == INT32_MAX) return;
  }
  auto broken = [&](uint16_t code) {
    position = head;
    length = 0;
    Fail(code);
  };
  // 2. The head slot.
  if (!read(offset(head), slot)) return broken(kKfShortRead);
  int32_t running = Count(slot, shape);
  if (running > shape.HeadBytes()) return broken(kKfRebuildBadRecord);
  if (!peek) {
    if (buffer.size() < static_cast<size_t>(running)) return broken(kKfPartialRead);
    std::memcpy(buffer.data(), slot.data(), static_cast<size_t>(running));
  }
  // 3. The continuation slots, at most linkLimit of them.
  int32_t next = Next(slot, shape);
  int32_t links = 0;
  while (next != 0 && links < linkLimit) {
    if (next < 0) return broken(kKfRebuildBadRecord);
    int32_t current = next;
    // A slot beyond every position a file can be read at is behind its end: the record is cut
    // short, which ends this record and not the walk of the file.
    if (offset(current) > INT32_MAX) return broken(kKfShortRead);
    if (!read(offset(current), slot)) return broken(kKfShortRead);
    ++links;
    int count = Count(slot, shape);
    next = Next(slot, shape);
    if (count > shape.ChunkBytes() || running + count > kVrMaxRecordBytes || next == current)
      return broken(kKfRebuildBadRecord);
    if (!peek) {
      if (buffer.size() < static_cast<size_t>(running + count)) return broken(kKfPartialRead);
      std::memcpy(buffer.data() + running, slot.data() + 1, static_cast<size_t>(count));
    }
    running += count;
  }
  // 4. A chain that used up the link limit, or an empty record, is broken.
  if (links >= linkLimit && links > 0) return broken(kKfRebuildBadRecord);
  if (running == 0) return broken(kKfRebuildBadRecord);
  length = running;
  if (!peek) position = head;
}

}  // namespace kirva
