// Creating, opening, closing and flushing keyed record files: the create steps, the open
// checks of every header, the leftover journal, the in-use flag, and the write-back on close.
#include <algorithm>
#include <array>
#include <memory>

#include "convert/storage/keyed_file/engine_internals.h"
#include "convert/storage/keyed_file/keyed_file_engine.h"

namespace kirva {
namespace keyed {
namespace {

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

// An index file that cannot be used as it is: the file must be rebuilt, whatever failed.
bool IndexUnusable() {
  Fail(kKfInUse);
  Result().code = kKfInUse;
  return false;
}

// Reads the index headers of row 0; 10120/10121 for a page size without a key length, 10010 for
// an index file that cannot hold what its headers say.
bool ReadIndexHeaders(KfFile& file) {
  int64_t column = 0;
  for (int k = 1; k <= file.indexCount; ++k) {
    std::array<uint8_t, kIndexHeaderBytes> bytes{};
    if (!file.index.ReadAt(column, bytes)) return IndexUnusable();
    Descriptor& d = file.Index(k);
    uint16_t error = DecodeIndexHeader(bytes, d);
    if (error != 0) return Fail(error);
    if (d.allocated < 0 || d.root < 0 || d.root > d.allocated || d.freeCount < 0 ||
        d.freeCount > d.allocated || d.keyCount < 0)
      return IndexUnusable();
    d.headerDirty = false;
    d.positionValid = false;
    d.cursor = Cursor{};
    d.changes += 1;
    d.ordered = false;
    column += d.slotSize;
  }
  LayOutRows(file);
  int64_t size = 0;
  if (!file.index.Size(size)) return IndexUnusable();
  int64_t rows = size / file.rowSize - 1;
  int32_t needed = 0;
  for (int k = 1; k <= file.indexCount; ++k) needed = std::max(needed, file.Index(k).allocated);
  if (rows < needed || rows > INT32_MAX) return IndexUnusable();
  file.rows = static_cast<int32_t>(rows);
  return true;
}

}  // namespace

bool ReloadHeaders(KfFile& file, DataHeader& header) {
  if (!ReadDataHeader(file.data, header) || !CheckDataHeader(header)) return false;
  if (header.IndexCount() != file.indexCount) return Fail(kKfReplayFailed);
  TakeDataHeader(file, header);
  return file.indexCount == 0 || ReadIndexHeaders(file);
}

namespace {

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
  // Only this handle changes the file while it is open for writing, so its reads can come from
  // memory: a mapping shared with the file where the drive offers one (every write the file's
  // within the call, without a system call), else blocks that read from memory and write to the
  // disk at once. The conversion holds its writes instead; journal mode keeps plain reads.
  const bool ownWriter = !file.readOnly && !file.journalMode;
  if (ownWriter) {
    bool fine = E().holdDataWrites ? file.data.HoldWrites(kDataHeldBlockBytes, kDataHeldBlocks)
                                   : file.data.MapShared(DeletedSlotFill(header.recordLength)) ||
                                         file.data.CacheReads(kDataReadBlockBytes, kDataReadBlocks);
    if (!fine) return false;
  }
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
    // Index pages missing from the page cache then come from the mapping, not a system call.
    static constexpr std::array<uint8_t, 1> kZeroFill{};
    if (ownWriter && !E().holdDataWrites) file.index.MapShared(kZeroFill);
  }
  if (!HandleJournal(file, header)) return false;
  if (header.inUse != 0) return Fail(kKfInUse);
  for (Descriptor& d : file.descriptors) d.stepWithoutPosition = E().stepWithoutPosition;
  return true;
}

}  // namespace
}  // namespace keyed

using namespace keyed;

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
  // A null block is an invalid block, as for every operation; a block that is not on the
  // open-file list is a file that is not open (its memory may be gone: it is not looked at).
  if (block == nullptr) {
    Fail(kKfInvalidBlock);
    return;
  }
  if (!Listed(block)) {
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

void KfWriteBackData(KfFileBlock block) {
  ClearResult();
  if (!CheckBlock(block)) return;
  block->data.WriteBack();
}

void KfFlush(KfFileBlock block) {
  ClearResult();
  if (!CheckBlock(block)) return;
  if (!block->modified || block->readOnly) return;
  if (WriteEverything(*block)) block->modified = false;
}

}  // namespace kirva
