// The keyed file engine's life and state: start-up with the cache sizing, shutdown, the exit
// handler, the open-file list, the result flag and code, and the checks every operation starts
// with. The operations on files, records and keys are in keyed_file_open, keyed_file_records and
// keyed_file_keys; the formats in data_file, index_file and journal; the tree in index_tree.
#include "convert/storage/keyed_file/keyed_file_engine.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "convert/storage/keyed_file/engine_internals.h"
#include "convert/storage/keyed_file/index_tree.h"
#include "platform/dos/critical_error.h"
#include "platform/dos/dos_memory.h"
#include "platform/ems/ems_heap.h"

namespace kirva::keyed {

Engine& E() {
  static Engine engine;
  return engine;
}

bool Listed(const KfFile* block) {
  // Runs of calls name one file: the block found last is asked about first.
  Engine& engine = E();
  if (block != nullptr && block == engine.lastListed) return true;
  const auto& open = engine.open;
  if (std::find(open.begin(), open.end(), block) == open.end()) return false;
  engine.lastListed = block;
  return true;
}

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

bool WriteEverything(KfFile& file) {
  if (!E().cache->WriteBack(file)) return false;
  if (file.indexCount > 0 && !(WriteDirtyIndexHeaders(file) && file.index.WriteBack())) return false;
  // The records before the header that tells they are all there, and both files at their
  // length: a file marked closed holds nothing past its rows and slots.
  if (!file.data.WriteBack() || !WriteDataHeader(file, false)) return false;
  if (!file.data.Commit()) return false;
  return file.indexCount == 0 || file.index.Commit();
}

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
  if (E().lastListed == block) E().lastListed = nullptr;
  file.marker = 0;
  delete block;
}

}  // namespace kirva::keyed

namespace kirva {

using namespace keyed;

namespace {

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


void ExitHandler() {
  Engine& engine = E();
  if (!engine.started) return;
  while (!engine.open.empty()) CloseFromList(engine.open.front());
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
  // Buffers beyond the heap's come from the host's memory when a larger cache was asked for.
  int buffers = expanded + conventional;
  buffers = static_cast<int>(std::max<int64_t>(buffers, engine.cacheBytes / kBufferCost));
  engine.cache = std::make_unique<PageCache>(buffers, engine.store);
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
  engine.cacheBytes = 0;
  engine.started = false;
}

void KfSetStepWithoutPosition(bool allowed) { E().stepWithoutPosition = allowed; }

void KfSetHeldDataWrites(bool held) { E().holdDataWrites = held; }

void KfSetCacheBytes(int64_t bytes) { E().cacheBytes = bytes < 0 ? 0 : bytes; }

}  // namespace kirva
