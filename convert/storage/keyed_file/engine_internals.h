// Internals shared by the operations of the keyed file engine: the engine state (cache, open-file
// list), the checks every operation starts with, and the frame of a change: the in-use byte, or
// in journal mode the journal that lets a failed change be undone. Not for callers of the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/storage/keyed_file/data_file.h"
#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/file_block.h"
#include "convert/storage/keyed_file/index_file.h"
#include "convert/storage/keyed_file/journal.h"
#include "convert/storage/keyed_file/page_cache.h"

namespace kirva::keyed {

struct Engine {
  bool started = false;
  IndexPageStore store;
  std::unique_ptr<PageCache> cache;
  std::vector<KfFile*> open;  // the open-file list
  const KfFile* lastListed = nullptr;  // the block Listed found last; null when it left the list
  bool stepWithoutPosition = true;
  bool holdDataWrites = false;  // data files opened for writing hold their writes (KfSetHeldDataWrites)
  int64_t cacheBytes = 0;       // KfSetCacheBytes
  bool exitHandlerInstalled = false;
  int expandedBuffers = 0;
  uint32_t reservedBytes = 0;  // the conventional buffers, taken from the free-memory figure
};

Engine& E();
bool Listed(const KfFile* block);
// Started, a block of the open-file list carrying its marker.
bool CheckBlock(KfFile* block);
// The same, and an index number in 1..N.
bool CheckIndex(KfFile* block, int index);
std::string_view CutKey(std::string_view key);
std::string KeyString(const IndexEntry& entry);

// Writes dirty pages, changed index headers and the data header with the in-use byte 0, and
// commits both files.
bool WriteEverything(KfFile& file);
// Re-reads every header from disk (after a replay).
bool ReloadHeaders(KfFile& file, DataHeader& header);
// Undoes a failed operation from the journal and reports `undoCode` (10180 when that fails).
void Undo(KfFile& file, uint16_t undoCode);
// Writes back (unless read-only or journalled), closes the DOS files, unlists and frees.
void CloseFromList(KfFile* block);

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

}  // namespace kirva::keyed
