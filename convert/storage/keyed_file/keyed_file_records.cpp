// Record operations of the keyed file engine: slots taken from the deleted-record chain or added
// at the end, read, overwritten and given back; and the file copy of the rebuild.
#include <algorithm>
#include <vector>

#include "convert/storage/keyed_file/engine_internals.h"
#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "platform/dos/dos_memory.h"

namespace kirva {

using namespace keyed;

// --- Records. ---

void KfInsertRecord(KfFileBlock block, int32_t& recordNumber, std::span<const uint8_t> record) {
  ClearResult();
  if (!CheckBlock(block)) return;
  KfFile& file = *block;
  Descriptor& d = file.Data();
  // A longer span is accepted and only its first slotSize bytes are stored; a shorter one would
  // make record.first below read past its end.
  if (record.size() < static_cast<size_t>(d.slotSize)) {
    Fail(kKfDosError);
    return;
  }
  Change(file, kKfUndoneRecordAdd, [&] {
    int32_t number = 0;
    int32_t next = kJournalNoSlotTaken;
    bool reused = d.freeHead != kNoSlot;
    if (reused) {
      // The head is checked before its slot is overwritten, and the call yields the following free
      // slot, which becomes the new head.
      if (!CheckChainHead(file.data, SlotOffset(file, d.freeHead), d.freeHead, d.allocated, next))
        return false;
      number = d.freeHead;
    } else {
      // Adding 1 to the largest number would overflow.
      if (d.allocated == INT32_MAX) return Fail(kKfBrokenChain);
      number = d.allocated + 1;
    }
    // The journal must be committed before the slot is written: writing a reused slot destroys its
    // link, so the next free slot is journalled with the header.
    if (file.journalMode && !(JournalHeader(file, 0, reused ? next : kJournalNoSlotTaken) &&
                              CommitJournal(file)))
      return false;
    if (!WriteSlot(file, number, record.first(static_cast<size_t>(d.slotSize))))
      return false;  // the header was not touched yet: the slot stays where it was
    // With head 7 linking to 3, the record goes into slot 7, the head becomes 3 and the free count
    // drops by one, while allocated stays.
    if (reused) {
      d.freeHead = next;
      d.freeCount -= 1;
    } else {
      d.allocated = number;
    }
    d.reused = reused;
    d.headerDirty = true;
    // Set only after the slot is written, so an earlier failure leaves the caller's number alone.
    recordNumber = number;
    return true;
  });
}

void KfReadRecord(KfFileBlock block, int32_t recordNumber, std::span<uint8_t> buffer) {
  ClearResult();
  if (!CheckBlock(block)) return;
  KfFile& file = *block;
  const Descriptor& d = file.Data();
  // Number 0 passes here, although KfWriteRecord refuses it.
  if (recordNumber < 0 || recordNumber > d.allocated) {
    Fail(kKfShortRead);  // beyond the slots there is nothing to read
    return;
  }
  // A longer buffer keeps its tail unchanged. With 24-byte slots, a 10-byte buffer receives the
  // first 10 bytes and the call still ends in kKfPartialRead.
  size_t length = std::min(buffer.size(), static_cast<size_t>(d.slotSize));
  if (!ReadSlot(file, recordNumber, buffer.first(length))) return;
  if (length < static_cast<size_t>(d.slotSize)) Fail(kKfPartialRead);
}

void KfWriteRecord(KfFileBlock block, int32_t recordNumber, std::span<const uint8_t> record) {
  ClearResult();
  if (!CheckBlock(block)) return;
  KfFile& file = *block;
  const Descriptor& d = file.Data();
  // Tested before the range so that 0 gets its own error code.
  if (recordNumber == 0) {
    Fail(kKfWriteRecordZero);
    return;
  }
  if (recordNumber < 0 || recordNumber > d.allocated) {
    Fail(kKfRecordNumberRange);  // a write there would land outside the file's slots
    return;
  }
  if (record.size() < static_cast<size_t>(d.slotSize)) {
    Fail(kKfDosError);
    return;
  }
  // Overwrites in place without Change, since neither the chain nor the slot count alters.
  WriteSlot(file, recordNumber, record.first(static_cast<size_t>(d.slotSize)));
}

void KfRemoveRecord(KfFileBlock block, int32_t recordNumber) {
  ClearResult();
  if (!CheckBlock(block)) return;
  KfFile& file = *block;
  Descriptor& d = file.Data();
  if (recordNumber < 1 || recordNumber > d.allocated) {
    Fail(kKfRecordNumberRange);
    return;
  }
  Change(file, kKfUndoneRecordDelete, [&] {
    // A removal takes no slot from the chain, so the journal gets the marker instead of a next
    // slot.
    if (file.journalMode && !(JournalHeader(file, 0, kJournalNoSlotTaken) && CommitJournal(file)))
      return false;
    // The link is written before the head moves, so a failed write leaves the chain as it was.
    // Removing 7 with head 3 stores 3 in slot 7 and makes 7 the head, the next slot to be reused.
    if (!WriteLink(file.data, SlotOffset(file, recordNumber), d.freeHead)) return false;
    d.freeHead = recordNumber;
    d.freeCount += 1;
    d.headerDirty = true;
    return true;
  });
}

int32_t KfCountRecords(KfFileBlock block) {
  ClearResult();
  if (!CheckBlock(block)) return 0;
  // Ten allocated slots with three freed give 7. The 0 for a bad block differs from an empty file
  // only by the result code.
  return block->Data().allocated - block->Data().freeCount;
}

int32_t KfRecordLength(KfFileBlock block) {
  ClearResult();
  if (!CheckBlock(block)) return 0;
  return block->Data().slotSize;
}

int32_t KfAllocatedRecords(KfFileBlock block) {
  ClearResult();
  if (!CheckBlock(block)) return 0;
  // Freed slots are included, so this is also the highest valid record number.
  return block->Data().allocated;
}

// --- File copy. ---

void KfCopyFile(std::string_view source, std::string_view destination) {
  ClearResult();
  int64_t largest = dos::LargestFreeBlock();
  // Rounds the largest free block down to whole copy units, then applies the cap; two and a half
  // units give two if the cap allows.
  int64_t size = std::min<int64_t>(largest - largest % kCopyUnit, kMaxCopyBuffer);
  dos::MemoryReservation memory(static_cast<uint32_t>(std::max<int64_t>(size, 0)));
  if (size < kCopyUnit || !memory.ok()) {
    Fail(kKfCopyNoMemory);
    return;
  }
  DosFile from, to;
  // The source is opened first, so a missing source leaves the destination untouched.
  if (!from.Open(std::string(source), true)) return;
  if (!to.Create(std::string(destination))) return;
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  int64_t offset = 0;
  for (;;) {
    size_t got = 0;
    if (!from.ReadSomeAt(offset, buffer, got)) return;
    // A read may return less than the buffer holds, so only zero bytes means the end and the
    // offset advances by what was read.
    if (got == 0) break;
    if (!to.WriteAt(offset, std::span<const uint8_t>(buffer.data(), got))) return;
    offset += static_cast<int64_t>(got);
  }
  // A failed close of the destination ends the copy here.
  if (!to.Close()) return;
  from.Close();
}


}  // namespace kirva
