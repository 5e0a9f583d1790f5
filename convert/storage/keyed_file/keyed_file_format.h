// The bytes of a keyed record file: constants of the data file (.DAT), the index file (.IDX) and
// the undo journal (.DIA), shared by their readers and writers. All integers are little-endian.
// KEYED-FILE-FORMAT.md beside this header draws the layouts; this file only names the numbers.
#pragma once

#include <cstdint>
#include <optional>

namespace kirva::keyed {

// --- Data file: slot n of R bytes at n * R; slot 0 is the header record. ---
inline constexpr int32_t kMinRecordLength = 21;  // the header fields must fit in slot 0
inline constexpr int kMaxIndexes = 100;
inline constexpr int kDataHeaderBytes = 21;
inline constexpr int kDataFreeHead = 0;       // long: latest deleted record, -1 = none
inline constexpr int kDataFreeCount = 4;      // long: records on the deleted chain
inline constexpr int kDataAllocated = 8;      // long: highest record number handed out
inline constexpr int kDataRecordLength = 12;  // long: R
inline constexpr int kDataIndexCount = 16;    // long written, low byte read
inline constexpr int kDataInUse = 20;         // byte: 1 while changes are not written back
inline constexpr int32_t kNoSlot = -1;        // end of a deleted-record or free-page chain
inline constexpr int kSlotLinkBytes = 4;      // a deleted record / free page starts with its link
// A data file opened for writing keeps these blocks of it in memory for its reads.
inline constexpr size_t kDataReadBlockBytes = 4096;
inline constexpr int kDataReadBlocks = 32;
// Held writes (KfSetHeldDataWrites): 256 KB of a data file in memory, written back a block a call.
inline constexpr size_t kDataHeldBlockBytes = 4096;
inline constexpr int kDataHeldBlocks = 64;
// Meanwhile the index file grows by this many zero rows at a time, cut back when written back.
inline constexpr int kHeldIndexGrowthRows = 64;

// --- Index file: rows of one page per index; row 0 holds the index headers. ---
inline constexpr int kMinKeyLength = 1;
inline constexpr int kMaxKeyLength = 32;
inline constexpr int kMaxEntries = 62;          // entries a page holds
inline constexpr int kMinEntries = 31;          // a page other than the root holds 31..62
inline constexpr int kEntryOverhead = 9;        // record number, child, key length
inline constexpr int kPageHeaderBytes = 6;      // word entry count, long left child
inline constexpr int kPageCount = 0;            // word: entries on the page, 1..62
inline constexpr int kPageLeftChild = 2;        // long: page of the keys below entry 1; 0 = leaf
inline constexpr int kEntryRecord = 0;          // long: record number, from the entry's start
inline constexpr int kEntryChild = 4;           // long: page right of the entry; 0 in a leaf
inline constexpr int kEntryKeyLength = 8;       // byte: 0..L
inline constexpr int kEntryKey = 9;             // L bytes; those behind the length uninterpreted
inline constexpr int kIndexHeaderBytes = 26;
inline constexpr int kIndexFreeHead = 0;        // long: first free page, -1 = none
inline constexpr int kIndexFreeCount = 4;       // long
inline constexpr int kIndexPagesAllocated = 8;  // long: highest page number handed out
inline constexpr int kIndexPageSize = 12;       // long: P, from which the key length follows
inline constexpr int kIndexRoot = 16;           // long: 0 = empty index
inline constexpr int kIndexDuplicates = 20;     // byte: 1 = equal keys told apart by record
inline constexpr int kIndexReserved = 21;       // byte: not interpreted
inline constexpr int kIndexKeyCount = 22;       // long: entries in the index
inline constexpr int kMaxDepth = 8;             // levels a cursor path holds

constexpr int EntryBytes(int keyLength) { return keyLength + kEntryOverhead; }
// P = 62 * L + 564 = 6 + 62 * (L + 9).
constexpr int32_t PageSize(int keyLength) {
  return kPageHeaderBytes + kMaxEntries * EntryBytes(keyLength);
}
constexpr int32_t UsedPageBytes(int entryCount, int keyLength) {
  return kPageHeaderBytes + entryCount * EntryBytes(keyLength);
}

// The key length a stored page size stands for, or the open error it deserves.
struct KeyLengthFromPageSize {
  int keyLength = 0;
  uint16_t error = 0;  // 10120: no whole key length; 10121: one outside 1..32
};
KeyLengthFromPageSize KeyLengthOfPageSize(int32_t pageSize);

// --- Journal file: byte 0 reserved, then records tagged by a word. ---
inline constexpr int kJournalReservedBytes = 1;
inline constexpr uint16_t kJournalHeaderTag = 1000;
inline constexpr uint16_t kJournalEndTag = 2000;
inline constexpr int kJournalHeaderRecordBytes = 34;  // tag, index, 26-byte header, long v
inline constexpr int32_t kJournalNoSlotTaken = -2;    // v when no slot left a free chain
constexpr int JournalPageRecordBytes(int entryCount, int keyLength) {
  return entryCount * EntryBytes(keyLength) + 14;
}

// --- Memory accounting of the page cache. ---
inline constexpr int kBufferBytes = 2560;  // a page of 62 slots of 41 bytes and a node pointer
inline constexpr int kBufferCost = 2592;   // buffer and control node, each to a multiple of 8
inline constexpr int kMinBuffers = 8;
inline constexpr int kMaxBuffers = 252;    // what a 640 KB DOS heap could ever hold
inline constexpr int32_t kEightBuffersOnlyBit = 1 << 30;

// --- Transfers. ---
inline constexpr int32_t kMaxTransfer = 65520;  // larger reads and writes go in pieces
inline constexpr int kZeroFillBytes = 1536;
inline constexpr int kCopyUnit = 2048;
inline constexpr int32_t kMaxCopyBuffer = 0xF800;

}  // namespace kirva::keyed
