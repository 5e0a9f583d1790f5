// The keyed file engine: fixed-length records in a data file and any number of B-tree indexes
// mapping key strings to record numbers, through a shared page cache.
// Every operation first clears and then sets the engine result: an OK flag and a 16-bit error
// code (KfOk, KfErrorCode); the first failure of an operation wins and skips its later steps.
// The engine is single-user and its state (result, open files, cache) is global to the program.
// A file block stays owned by the engine from KfOpen to KfClose; a closed or unknown block is
// recognised by its absence from the open-file list and never dereferenced.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/keyed_file_names.h"

namespace kirva {

struct KfFile;  // file block; opaque to callers
using KfFileBlock = KfFile*;

// (key length, duplicates flag) of each index, in index order; 100 pairs fill the 200 bytes.
using KfKeyPairs = std::span<const uint8_t, 200>;

// --- Result of the last operation. ---
bool KfOk();
uint16_t KfErrorCode();
// The first DOS error number and DOS function (an AH value) recorded during the operation.
uint16_t KfDosError();
uint16_t KfDosFunction();
// 0 none; 1 not found; 2 path or drive; 3 undone from the journal; 4 anything else.
int KfErrorClass();

// --- Engine life. ---
// Allocates the page cache and returns (expanded-memory buffers << 16) + conventional buffers.
// Fails with 10450 when already started and with 10000 when fewer than 8 buffers fit.
int32_t KfStartup(int32_t memoryToLeaveFree, bool useExpandedMemory);
// Flushes and closes every open file and frees the cache; 10455 when not started.
void KfShutdown();
// Whether a step without a valid cursor may re-establish it from the caller's key; copied into
// each index at open. On by default.
void KfSetStepWithoutPosition(bool allowed);
// Whether data files opened from now on for writing (not journalled) hold their record writes in
// memory, written back in offset order at KfWriteBackData, flush and close (or when the blocks are
// needed for others), instead of at every call. Off by default: then a stored record reaches the
// operating system within the call. For a run that can be done again from its sources.
void KfSetHeldDataWrites(bool held);
// Cache size beyond what the DOS heap pays for: from the next KfStartup on, the page cache holds at
// least `bytes` / 2592 buffers (the return value still counts the heap's). 0: the heap's only.
// KfShutdown sets it back to 0.
void KfSetCacheBytes(int64_t bytes);

// --- Files. ---
// Creates the data file and, with indexes, the index file; leaves them closed.
void KfCreate(std::string_view name, int32_t recordLength, int indexCount, KfKeyPairs pairs);
// Opens a keyed record file; `block` is null unless it succeeded. `readOnly2` forces read-only;
// journal mode is ignored when read-only; `reserved` is not used.
void KfOpen(KfFileBlock& block, std::string_view name, bool readOnly, bool readOnly2,
            bool journal, bool reserved);
// Writes what is dirty (unless read-only or journalled), closes the DOS files and frees the
// block; `block` is set to null when the block was open.
void KfClose(KfFileBlock& block);
void KfFlush(KfFileBlock block);
// Writes the data blocks a file holds back (see KfSetHeldDataWrites); nothing else changes.
void KfWriteBackData(KfFileBlock block);

// --- Records. Buffers hold the record length R; their first four bytes are 0. A shorter buffer
// is read into as far as it goes (10205) and is refused for writing (10140). ---
void KfInsertRecord(KfFileBlock block, int32_t& recordNumber, std::span<const uint8_t> record);
void KfReadRecord(KfFileBlock block, int32_t recordNumber, std::span<uint8_t> buffer);
// Record number 0 fails with 10130, any other outside 1..allocated with 10135 (it names no slot).
void KfWriteRecord(KfFileBlock block, int32_t recordNumber, std::span<const uint8_t> record);
// Outside 1..allocated: 10135.
void KfRemoveRecord(KfFileBlock block, int32_t recordNumber);
int32_t KfCountRecords(KfFileBlock block);
// The record length R of an open file (0 on failure).
int32_t KfRecordLength(KfFileBlock block);
// The highest record number handed out (0 on failure).
int32_t KfAllocatedRecords(KfFileBlock block);

// --- Keys. Keys are raw bytes (no length byte); longer than 32 bytes they are cut to 32. ---
void KfInsertKey(KfFileBlock block, int index, int32_t recordNumber, std::string_view key);
void KfRemoveKey(KfFileBlock block, int index, int32_t recordNumber, std::string_view key);
void KfFindExact(KfFileBlock block, int index, int32_t& recordNumber, std::string_view key);
void KfFindAtLeast(KfFileBlock block, int index, int32_t& recordNumber, std::string& key);
void KfFindAbove(KfFileBlock block, int index, int32_t& recordNumber, std::string& key);
bool KfHasEntry(KfFileBlock block, int index, int32_t recordNumber, std::string_view key);
void KfResetCursor(KfFileBlock block, int index);
void KfStepForward(KfFileBlock block, int index, int32_t& recordNumber, std::string& key);
void KfStepBack(KfFileBlock block, int index, int32_t& recordNumber, std::string& key);
// Entries in an index (the header's key count; 0 on failure).
int32_t KfCountKeys(KfFileBlock block, int index);

// --- File copy (used by the rebuild): `source` to `destination`, replacing it. ---
void KfCopyFile(std::string_view source, std::string_view destination);

}  // namespace kirva
