// Records longer than a slot, kept in a keyed record file as a chain of slots of R bytes:
//   head slot:         bytes 0..R-7 the record's first R-6 bytes | word R-6 count | long R-4 next
//   continuation slot: byte 0 = 1 | bytes 1..R-7 the next chunk  | word R-6 count | long R-4 next
// The next number is 0 at the end. A continuation slot starts with 1, so scans for live records
// (first four bytes 0) skip it. Records are 1..65520 bytes. Results go through the engine's OK
// flag and error code; a chain read from disk is checked (counts, links, length, loops) first.
#pragma once

#include <cstdint>
#include <span>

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
void VrReadNextRecord(int dataHandle, int32_t recordLength, int32_t& position, bool peek,
                      std::span<uint8_t> buffer, int32_t& length, int32_t linkLimit);

}  // namespace kirva
