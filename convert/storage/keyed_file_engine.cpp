// The operations of the keyed file engine: checks of the file block, the open-file list, the
// result flag and code, and the order of the steps of each operation. The formats are in
// data_file, index_file and journal; the tree algorithms in index_tree; the cache in page_cache.
#include "convert/storage/keyed_file_engine.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "convert/storage/data_file.h"
#include "convert/storage/engine_result.h"
#include "convert/storage/file_block.h"
#include "convert/storage/index_file.h"
#include "convert/storage/index_tree.h"
#include "convert/storage/journal.h"
#include "convert/storage/page_cache.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/dos_memory.h"
#include "platform/ems/ems_heap.h"

namespace kirva {

using namespace keyed;

namespace {

struct Engine {
  bool started = false;
  IndexPageStore store;
  std::unique_ptr<PageCache> cache;
  std::vector<KfFile*> open;  // the open-file list
  bool stepWithoutPosition = true;
  bool exitHandlerInstalled = false;
  int expandedBuffers = 0;
  uint32_t reservedBytes = 0;  // the conventional buffers, taken from the free-memory figure
};

Engine& E() {
  static Engine engine;
  return engine;
}

bool Listed(const KfFile* block) {
  const auto& open = E().open;
  return std::find(open.begin(), open.end(), block) != open.end();
}

// Started, a block of the open-file list carrying its marker.
bool CheckBlock(KfFile* block) {
  if (!E().started) return Fail(kKfNotStarted);
  if (block == nullptr || !Listed(block) || block->marker != kFileBlockMarker)
    return Fail(kKfInvalidBlock);
  return true;
}

bool CheckIndex(KfFile* block, int index) {
  if (!CheckBlock(block)) return false;
  if (index < 1 || index > block->indexCount) return Fail(kKfIndexNumberRange);
  return true;
}

std::string_view CutKey(std::string_view key) {
  return key.substr(0, std::min<size_t>(key.size(), kMaxKeyLength));
}

std::string KeyString(const IndexEntry& entry) { return std::string(entry.Key()); }

// --- Headers of an open file. ---

bool CheckDataHeader(const DataHeader& header) {
  if (header.IndexCount() > kMaxIndexes) return Fail(kKfHeaderTooManyIndexes);
  // A header that cannot describe slots is refused like one naming too many indexes.
  if (header.recordLength < kMinRecordLength || header.allocated < 0 || header.freeCount < 0 ||
      header.freeCount > header.allocated)
    return Fail(kKfHeaderTooManyIndexes);
  return true;
}

void TakeDataHeader(KfFile& file, const DataHeader& header) {
  Descriptor& d = file.Data();
  d.freeHead = header.freeHead;
  d.freeCount = header.freeCount;
  d.allocated = header.allocated;
  d.slotSize = header.recordLength;
  d.headerDirty = false;
}

// Reads the index headers of row 0; 10120/10121 for a page size without a key length, 10010 for
// an index file that cannot hold what its headers say.
bool ReadIndexHeaders(KfFile& file) {
  int64_t column = 0;
  for (int k = 1; k <= file.indexCount; ++k) {
    std::array<uint8_t, kIndexHeaderBytes> bytes{};
    if (!file.index.ReadAt(column, bytes)) return Fail(kKfInUse);
    Descriptor& d = file.Index(k);
    uint16_t error = DecodeIndexHeader(bytes, d);
    if (error != 0) return Fail(error);
    if (d.allocated < 0 || d.root < 0 || d.root > d.allocated || d.freeCount < 0 ||
        d.freeCount > d.allocated || d.keyCount < 0)
      return Fail(kKfInUse);
    d.headerDirty = false;
    d.positionValid = false;
    d.cursor = Cursor{};
    column += d.slotSize;
  }
  LayOutRows(file);
  int64_t size = 0;
  if (!file.index.Size(size)) return Fail(kKfInUse);
  int64_t rows = size / file.rowSize - 1;
  int32_t needed = 0;
  for (int k = 1; k <= file.indexCount; ++k) needed = std::max(needed, file.Index(k).allocated);
  if (rows < needed || rows > INT32_MAX) return Fail(kKfInUse);
  file.rows = static_cast<int32_t>(rows);
  return true;
}

// Re-reads every header from disk (after a replay).
bool ReloadHeaders(KfFile& file, DataHeader& header) {
  if (!ReadDataHeader(file.data, header) || !CheckDataHeader(header)) return false;
  if (header.IndexCount() != file.indexCount) return Fail(kKfReplayFailed);
  TakeDataHeader(file, header);
  return file.indexCount == 0 || ReadIndexHeaders(file);
}

// Writes dirty pages, changed index headers and the data header with the in-use byte 0, and
// commits both files.
bool WriteEverything(KfFile& file) {
  if (!E().cache->WriteBack(file)) return false;
  if (file.indexCount > 0 && !WriteDirtyIndexHeaders(file)) return false;
  if (!WriteDataHeader(file, false)) return false;
  if (!file.data.Commit()) return false;
  return file.indexCount == 0 || file.index.Commit();
}

// --- Journalled operations. ---

// Undoes a failed operation from the journal and reports `undoCode` (10180 when that fails).
void Undo(KfFile& file, uint16_t undoCode) {
  if (file.journalSize <= kJournalReservedBytes) return;  // nothing was changed
  E().cache->Release(file);
  EngineResult failure = Result();
  Result() = EngineResult{};
  DataHeader header;
  bool fine = ReplayJournal(file) && ReloadHeaders(file, header) && ResetJournal(file);
  Result() = failure;
  Result().code = fine ? undoCode : static_cast<uint16_t>(kKfReplayFailed);
}

// Runs a change: the in-use byte (or the journal) protects the files first. In journal mode a
// successful change is written out at once and the journal reset; a failed one is undone.
template <typename Body>
void Change(KfFile& file, uint16_t undoCode, Body body) {
  if (file.journalMode) BeginJournalOperation(file);
  bool fine = MarkModified(file) && body();
  if (!file.journalMode) return;
  if (fine) fine = CommitJournal(file) && WriteEverything(file) && ResetJournal(file);
  if (!fine) Undo(file, undoCode);
}

// --- Opening. ---

void CloseQuietly(KfFile& file) {
  file.data.Close();
  file.index.Close();
  file.journal.Close();
}

bool HandleJournal(KfFile& file, DataHeader& header) {
  if (!FileExists(file.journalName)) {
    return !file.journalMode || OpenJournal(file);
  }
  if (!file.journal.Open(file.journalName, file.readOnly)) return false;
  if (!file.journal.Size(file.journalSize)) return false;
  if (file.journalSize > kJournalReservedBytes) {
    if (file.readOnly) return Fail(kKfReplayReadOnly);
    if (!ReplayJournal(file)) return false;
    if (!ReloadHeaders(file, header)) return false;
  }
  if (file.journalMode) return file.readOnly || ResetJournal(file);
  if (!file.readOnly) {
    file.journal.Close();
    DeleteQuietly(file.journalName);
  } else {
    file.journal.Close();
  }
  return true;
}

bool OpenFile(KfFile& file, bool& dataOpened) {
  if (!file.data.Open(file.dataName, file.readOnly)) return false;
  dataOpened = true;
  DataHeader header;
  if (!ReadDataHeader(file.data, header) || !CheckDataHeader(header)) return false;
  // Slots the header counts must be in the file; otherwise the header cannot be trusted.
  int64_t size = 0;
  if (!file.data.Size(size)) return false;
  if (size / header.recordLength < static_cast<int64_t>(header.allocated) + 1)
    return Fail(kKfHeaderTooManyIndexes);
  file.indexCount = header.IndexCount();
  file.descriptorMemory = std::make_unique<dos::MemoryReservation>(
      kDescriptorBytes * static_cast<uint32_t>(file.indexCount + 1));
  if (!file.descriptorMemory->ok()) return Fail(kKfNoMemoryDescriptors);
  file.descriptors.assign(static_cast<size_t>(file.indexCount) + 1, Descriptor{});
  TakeDataHeader(file, header);
  if (file.indexCount > 0) {
    if (!file.index.Open(file.indexName, file.readOnly)) {
      Result().code = kKfInUse;  // the indexes cannot be used: the file must be rebuilt
      return false;
    }
    if (!ReadIndexHeaders(file)) return false;
  }
  if (!HandleJournal(file, header)) return false;
  if (header.inUse != 0) return Fail(kKfInUse);
  for (Descriptor& d : file.descriptors) d.stepWithoutPosition = E().stepWithoutPosition;
  return true;
}

// --- Start-up sizing. ---

// Conventional buffers are added while free memory stays above what must be left free plus one
// buffer; each one is taken from the free-memory figure.
int ConventionalBuffers(int32_t leaveFree, int existing) {
  bool eightOnly = (leaveFree & kEightBuffersOnlyBit) != 0;
  int64_t leave = leaveFree & ~kEightBuffersOnlyBit;
  int count = 0;
  while (static_cast<int64_t>(dos::FreeMemory()) > leave + kBufferCost &&
         existing + count < kMaxBuffers) {
    if (eightOnly && existing + count >= kMinBuffers) break;
    if (!dos::ReserveMemory(kBufferCost)) break;
    E().reservedBytes += kBufferCost;
    ++count;
  }
  return count;
}

void ReleaseBuffers() {
  dos::ReleaseMemory(E().reservedBytes);
  E().reservedBytes = 0;
}

void CloseFromList(KfFile* block);

void ExitHandler() {
  Engine& engine = E();
  if (!engine.started) return;
  while (!engine.open.empty()) CloseFromList(engine.open.front());
}

// Writes back (unless read-only or journalled), closes the DOS files, unlists and frees.
void CloseFromList(KfFile* block) {
  KfFile& file = *block;
  if (!file.readOnly && !file.journalMode && file.modified) {
    if (WriteEverything(file)) file.modified = false;
  } else if (!file.readOnly && !file.journalMode) {
    // Nothing changed since the last flush; dirty pages cannot exist then.
  }
  E().cache->Release(file);
  bool closed = file.data.Close();
  if (file.index.IsOpen()) closed = file.index.Close() && closed;
  if (file.journal.IsOpen()) closed = file.journal.Close() && closed;
  if (!closed) Fail(kKfCloseFailed);
  auto& open = E().open;
  open.erase(std::remove(open.begin(), open.end(), block), open.end());
  file.marker = 0;
  delete block;
}

}  // namespace

// --- Result. ---

bool KfOk() { return Result().ok; }
uint16_t KfErrorCode() { return Result().code; }
uint16_t KfDosError() { return Result().dosError; }
uint16_t KfDosFunction() { return Result().dosFunction; }
int KfErrorClass() { return ErrorClassOf(Result().code); }

// --- Engine life. ---

int32_t KfStartup(int32_t memoryToLeaveFree, bool useExpandedMemory) {
  ClearResult();
  Engine& engine = E();
  if (engine.started) {
    Fail(kKfStartedTwice);
    return 0;
  }
  int expanded = 0;
  if (useExpandedMemory && ems::EmsAvailable()) {
    while (expanded < kMaxBuffers && ems::EmsAllocate(kBufferBytes) != 0) ++expanded;
  }
  int conventional = ConventionalBuffers(memoryToLeaveFree, expanded);
  if (expanded + conventional < kMinBuffers) {
    ReleaseBuffers();
    Fail(kKfTooFewBuffers);
    return 0;
  }
  engine.expandedBuffers = expanded;
  engine.cache = std::make_unique<PageCache>(expanded + conventional, engine.store);
  SetCache(engine.cache.get());
  engine.started = true;
  if (!engine.exitHandlerInstalled) {
    // What the handler uses must outlive it: state made before the handler is registered is
    // destroyed after it has run.
    dos::CriticalErrorPromptEnabled();
    ClearResult();
    std::atexit(ExitHandler);
    engine.exitHandlerInstalled = true;
  }
  return (static_cast<int32_t>(expanded) << 16) + conventional;
}

void KfShutdown() {
  ClearResult();
  Engine& engine = E();
  if (!engine.started) {
    Fail(kKfNotStarted);
    return;
  }
  while (!engine.open.empty()) CloseFromList(engine.open.front());
  SetCache(nullptr);
  engine.cache.reset();
  ReleaseBuffers();
  engine.started = false;
}

void KfSetStepWithoutPosition(bool allowed) { E().stepWithoutPosition = allowed; }

// --- Files. ---

void KfCreate(std::string_view name, int32_t recordLength, int indexCount, KfKeyPairs pairs) {
  ClearResult();
  if (recordLength < kMinRecordLength) {
    Fail(kKfRecordTooShort);
    return;
  }
  if (indexCount < 0 || indexCount > kMaxIndexes) {
    Fail(kKfTooManyIndexes);
    return;
  }
  dos::MemoryReservation blockMemory(kFileBlockBytes);
  if (!blockMemory.ok()) {
    Fail(kKfNoMemoryFileBlock);
    return;
  }
  std::string dataName = KfFileName(name, "DAT");
  std::string indexName = KfFileName(name, "IDX");
  DeleteQuietly(indexName);
  DeleteQuietly(KfFileName(name, "DIA"));
  DeleteQuietly(dataName);

  KfFile file;
  file.indexCount = indexCount;
  file.descriptors.assign(static_cast<size_t>(indexCount) + 1, Descriptor{});
  file.Data().slotSize = recordLength;
  bool dataMade = false, indexMade = false;
  auto fail = [&] {
    file.data.Close();
    file.index.Close();
    if (dataMade) DeleteQuietly(dataName);
    if (indexMade) DeleteQuietly(indexName);
  };
  if (!file.data.Create(dataName)) return fail();
  dataMade = true;
  if (!file.data.WriteZerosAt(0, recordLength) || !WriteDataHeader(file, false) ||
      !file.data.Close())
    return fail();
  if (indexCount == 0) return;

  if (!file.index.Create(indexName)) return fail();
  indexMade = true;
  for (int k = 1; k <= indexCount; ++k) {
    int keyLength = pairs[static_cast<size_t>(2 * (k - 1))];
    if (keyLength < kMinKeyLength || keyLength > kMaxKeyLength) {
      Fail(kKfBadKeyLength);
      return fail();
    }
    Descriptor& d = file.Index(k);
    d.keyLength = keyLength;
    d.slotSize = PageSize(keyLength);
    d.duplicates = pairs[static_cast<size_t>(2 * (k - 1) + 1)] != 0;
  }
  LayOutRows(file);
  if (!file.index.WriteZerosAt(0, file.rowSize)) return fail();
  for (int k = 1; k <= indexCount; ++k)
    if (!WriteIndexHeader(file, k)) return fail();
  if (!file.index.Close()) return fail();
}

void KfOpen(KfFileBlock& block, std::string_view name, bool readOnly, bool readOnly2,
            bool journal, bool reserved) {
  (void)reserved;
  ClearResult();
  block = nullptr;
  if (!E().started) {
    Fail(kKfNotStarted);
    return;
  }
  auto file = std::make_unique<KfFile>();
  file->blockMemory = std::make_unique<dos::MemoryReservation>(kFileBlockBytes + kListNodeBytes);
  if (!file->blockMemory->ok()) {
    Fail(kKfNoMemory);
    return;
  }
  file->readOnly = readOnly || readOnly2;
  file->journalMode = journal && !file->readOnly;
  file->dataName = KfFileName(name, "DAT");
  file->indexName = KfFileName(name, "IDX");
  file->journalName = KfFileName(name, "DIA");
  bool dataOpened = false;
  if (!OpenFile(*file, dataOpened)) {
    CloseQuietly(*file);
    return;
  }
  block = file.release();
  E().open.insert(E().open.begin(), block);
}

void KfClose(KfFileBlock& block) {
  ClearResult();
  if (!E().started) {
    Fail(kKfNotStarted);
    return;
  }
  if (block == nullptr || !Listed(block)) {
    Fail(kKfNotOpen);
    return;
  }
  if (block->marker != kFileBlockMarker) {
    Fail(kKfInvalidBlock);
    return;
  }
  CloseFromList(block);
  block = nullptr;
}

void KfFlush(KfFileBlock block) {
  ClearResult();
  if (!CheckBlock(block)) return;
  if (!block->modified || block->readOnly) return;
  if (WriteEverything(*block)) block->modified = false;
}

// --- Records. ---

void KfInsertRecord(KfFileBlock block, int32_t& recordNumber, std::span<const uint8_t> record) {
  ClearResult();
  if (!CheckBlock(block)) return;
  KfFile& file = *block;
  Descriptor& d = file.Data();
  if (record.size() < static_cast<size_t>(d.slotSize)) {
    Fail(kKfDosError);
    return;
  }
  Change(file, kKfUndoneRecordAdd, [&] {
    int32_t number = 0;
    int32_t next = kJournalNoSlotTaken;
    bool reused = d.freeHead != kNoSlot;
    if (reused) {
      if (!CheckChainHead(file.data, SlotOffset(file, d.freeHead), d.freeHead, d.allocated, next))
        return false;
      number = d.freeHead;
    } else {
      if (d.allocated == INT32_MAX) return Fail(kKfBrokenChain);
      number = d.allocated + 1;
    }
    if (file.journalMode && !(JournalHeader(file, 0, reused ? next : kJournalNoSlotTaken) &&
                              CommitJournal(file)))
      return false;
    if (!WriteSlot(file, number, record.first(static_cast<size_t>(d.slotSize))))
      return false;  // the header was not touched yet: the slot stays where it was
    if (reused) {
      d.freeHead = next;
      d.freeCount -= 1;
    } else {
      d.allocated = number;
    }
    d.reused = reused;
    d.headerDirty = true;
    recordNumber = number;
    return true;
  });
}

void KfReadRecord(KfFileBlock block, int32_t recordNumber, std::span<uint8_t> buffer) {
  ClearResult();
  if (!CheckBlock(block)) return;
  KfFile& file = *block;
  const Descriptor& d = file.Data();
  if (recordNumber < 0 || recordNumber > d.allocated) {
    Fail(kKfShortRead);  // beyond the slots there is nothing to read
    return;
  }
  size_t length = std::min(buffer.size(), static_cast<size_t>(d.slotSize));
  if (!ReadSlot(file, recordNumber, buffer.first(length))) return;
  if (length < static_cast<size_t>(d.slotSize)) Fail(kKfPartialRead);
}

void KfWriteRecord(KfFileBlock block, int32_t recordNumber, std::span<const uint8_t> record) {
  ClearResult();
  if (!CheckBlock(block)) return;
  KfFile& file = *block;
  const Descriptor& d = file.Data();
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
    if (file.journalMode && !(JournalHeader(file, 0, kJournalNoSlotTaken) && CommitJournal(file)))
      return false;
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
  return block->Data().allocated;
}

// --- Keys. ---

void KfInsertKey(KfFileBlock block, int index, int32_t recordNumber, std::string_view key) {
  ClearResult();
  if (!CheckIndex(block, index)) return;
  KfFile& file = *block;
  key = CutKey(key);
  Descriptor& d = file.Index(index);
  if (static_cast<int>(key.size()) > d.keyLength) {
    Fail(kKfKeyTooLong);
    return;
  }
  d.positionValid = false;
  Change(file, kKfUndoneKeyAdd, [&] { return InsertEntry(file, index, recordNumber, key); });
}

void KfRemoveKey(KfFileBlock block, int index, int32_t recordNumber, std::string_view key) {
  ClearResult();
  if (!CheckIndex(block, index)) return;
  KfFile& file = *block;
  key = CutKey(key);
  file.Index(index).positionValid = false;
  Change(file, kKfUndoneKeyDelete, [&] { return RemoveEntry(file, index, recordNumber, key); });
}

namespace {

// Searches (key, record) and leaves the cursor on the entry found or on the greatest one below.
bool Position(KfFile& file, int index, std::string_view key, int32_t record, bool& found) {
  Descriptor& d = file.Index(index);
  d.positionValid = false;
  d.atKnown = false;
  if (!Descend(file, index, key, record, d.cursor, found)) {
    d.cursor = Cursor{};
    return false;
  }
  if (!found) RestBelow(d.cursor);
  d.positionValid = true;
  return true;
}

// The first entry not below (key, record); `none` when there is none (cursor reset).
bool AtLeast(KfFile& file, int index, std::string_view key, int32_t record, IndexEntry& entry,
             bool& none) {
  Descriptor& d = file.Index(index);
  bool found = false;
  none = false;
  if (!Position(file, index, key, record, found)) return false;
  bool moved = true;
  if (found) {
    if (!EntryAt(file, index, d.cursor, entry)) return false;
  } else if (!StepForward(file, index, d.cursor, entry, moved)) {
    return false;
  }
  none = !moved;
  d.at = entry;
  d.atKnown = moved;
  return true;
}

}  // namespace

void KfFindExact(KfFileBlock block, int index, int32_t& recordNumber, std::string_view key) {
  ClearResult();
  if (!CheckIndex(block, index)) return;
  KfFile& file = *block;
  Descriptor& d = file.Index(index);
  key = CutKey(key);
  IndexEntry entry;
  bool found = false;
  // Among duplicates the smallest record number comes first: search below all of them, then
  // one step on. A unique index either meets the key or leaves the cursor below it.
  if (!Position(file, index, key, 0, found)) return;
  if (found) {
    if (!EntryAt(file, index, d.cursor, entry)) return;
  } else {
    bool moved = false;
    if (!d.duplicates || !StepForward(file, index, d.cursor, entry, moved)) {
      if (Ok()) Fail(kKfKeyNotFound);
      return;
    }
    d.at = entry;
    d.atKnown = moved;
    if (!moved || CompareKeys(key, entry.Key()) != 0) {
      Fail(kKfKeyNotFound);
      return;
    }
  }
  d.at = entry;
  d.atKnown = true;
  recordNumber = entry.record;
}

namespace {

// The first entry not below `search` goes to the caller; `missing` when there is none.
void ReturnAtLeast(KfFile& file, int index, std::string_view search, uint16_t missing,
                   int32_t& recordNumber, std::string& key) {
  IndexEntry entry;
  bool none = false;
  if (!AtLeast(file, index, search, 0, entry, none)) return;
  if (none) {
    Fail(missing);
    return;
  }
  recordNumber = entry.record;
  key = KeyString(entry);
}

}  // namespace

void KfFindAtLeast(KfFileBlock block, int index, int32_t& recordNumber, std::string& key) {
  ClearResult();
  if (!CheckIndex(block, index)) return;
  std::string search(CutKey(key));
  ReturnAtLeast(*block, index, search, kKfNoKeyAtLeast, recordNumber, key);
}

void KfFindAbove(KfFileBlock block, int index, int32_t& recordNumber, std::string& key) {
  ClearResult();
  if (!CheckIndex(block, index)) return;
  KfFile& file = *block;
  Descriptor& d = file.Index(index);
  std::string search(CutKey(key));
  if (static_cast<int>(search.size()) < d.keyLength) {
    search.push_back('\0');  // the smallest longer string
  } else {
    // The next string of the same length: the last byte up by one, carrying leftwards.
    size_t i = search.size();
    for (;;) {
      if (i == 0) {
        d.cursor = Cursor{};
        d.positionValid = true;
        d.atKnown = false;
        Fail(kKfNoKeyAbove);
        return;
      }
      --i;
      auto byte = static_cast<uint8_t>(search[i]);
      search[i] = static_cast<char>(static_cast<uint8_t>(byte + 1));
      if (byte != 0xFF) break;
    }
  }
  ReturnAtLeast(file, index, search, kKfNoKeyAbove, recordNumber, key);
}

bool KfHasEntry(KfFileBlock block, int index, int32_t recordNumber, std::string_view key) {
  ClearResult();
  if (!CheckIndex(block, index)) return false;
  KfFile& file = *block;
  const Descriptor& d = file.Index(index);
  key = CutKey(key);
  bool exactRecord = d.duplicates && recordNumber != 0;
  Cursor path;
  bool found = false;
  if (!Descend(file, index, key, exactRecord ? recordNumber : 0, path, found)) return false;
  if (found) return true;
  if (exactRecord || !d.duplicates) return false;
  RestBelow(path);
  IndexEntry entry;
  bool moved = false;
  if (!StepForward(file, index, path, entry, moved)) return false;
  return moved && CompareKeys(key, entry.Key()) == 0;
}

void KfResetCursor(KfFileBlock block, int index) {
  ClearResult();
  if (!CheckIndex(block, index)) return;
  Descriptor& d = block->Index(index);
  d.cursor = Cursor{};
  d.positionValid = true;
  d.atKnown = false;
}

namespace {

void Step(KfFileBlock block, int index, int32_t& recordNumber, std::string& key, bool forward) {
  ClearResult();
  if (!CheckIndex(block, index)) return;
  KfFile& file = *block;
  Descriptor& d = file.Index(index);
  IndexEntry entry;
  bool moved = false;
  bool resting = false;  // re-established below the caller's entry
  if (!d.positionValid) {
    if (!d.stepWithoutPosition) {
      Fail(forward ? kKfForwardNoPosition : kKfBackNoPosition);
      return;
    }
    bool found = false;
    if (!Position(file, index, CutKey(key), recordNumber, found)) return;
    resting = !found;
  }
  if (!forward && resting) {
    // The cursor already rests on the greatest entry below the caller's: that is the step back.
    moved = d.cursor.depth > 0;
    if (moved && !EntryAt(file, index, d.cursor, entry)) return;
  } else {
    IndexEntry before;
    bool hadEntry = d.cursor.depth > 0;
    if (hadEntry && d.atKnown) {
      before = d.at;
    } else if (hadEntry && !EntryAt(file, index, d.cursor, before)) {
      return;
    }
    d.atKnown = false;
    if (!(forward ? StepForward(file, index, d.cursor, entry, moved)
                  : StepBack(file, index, d.cursor, entry, moved))) {
      d.positionValid = false;
      return;
    }
    // A step that does not move on in key order means pages that point back into the tree: the
    // index is corrupt, and a scan over it must end rather than go round.
    if (moved && hadEntry) {
      int c = CompareEntry(entry.Key(), entry.record, before, d.duplicates);
      if (forward ? c <= 0 : c >= 0) {
        d.cursor = Cursor{};
        Fail(kKfShortRead);
        return;
      }
    }
  }
  if (!moved) {
    d.cursor = Cursor{};
    Fail(forward ? kKfEndOfIndex : kKfBeginningOfIndex);
    return;
  }
  recordNumber = entry.record;
  key = KeyString(entry);
  d.at = entry;
  d.atKnown = true;
}

}  // namespace

void KfStepForward(KfFileBlock block, int index, int32_t& recordNumber, std::string& key) {
  Step(block, index, recordNumber, key, true);
}

void KfStepBack(KfFileBlock block, int index, int32_t& recordNumber, std::string& key) {
  Step(block, index, recordNumber, key, false);
}

int32_t KfCountKeys(KfFileBlock block, int index) {
  ClearResult();
  if (!CheckIndex(block, index)) return 0;
  return block->Index(index).keyCount;
}

// --- File copy. ---

void KfCopyFile(std::string_view source, std::string_view destination) {
  ClearResult();
  int64_t largest = dos::LargestFreeBlock();
  int64_t size = std::min<int64_t>(largest - largest % kCopyUnit, kMaxCopyBuffer);
  dos::MemoryReservation memory(static_cast<uint32_t>(std::max<int64_t>(size, 0)));
  if (size < kCopyUnit || !memory.ok()) {
    Fail(kKfCopyNoMemory);
    return;
  }
  DosFile from, to;
  if (!from.Open(std::string(source), true)) return;
  if (!to.Create(std::string(destination))) return;
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  int64_t offset = 0;
  for (;;) {
    size_t got = 0;
    if (!from.ReadSomeAt(offset, buffer, got)) return;
    if (got == 0) break;
    if (!to.WriteAt(offset, std::span<const uint8_t>(buffer.data(), got))) return;
    offset += static_cast<int64_t>(got);
  }
  if (!to.Close()) return;
  from.Close();
}

}  // namespace kirva
