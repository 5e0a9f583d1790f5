// The engine's file block and descriptors: what the engine keeps in memory for one open keyed
// record file. Descriptor 0 describes the data file, descriptor k index k. The block carries a
// marker while it is valid; the open-file list is the only way a caller's block is trusted.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "convert/storage/keyed_file/dos_file.h"
#include "convert/storage/keyed_file/index_page.h"
#include "convert/storage/keyed_file/keyed_file_format.h"
#include "platform/dos/dos_memory.h"

namespace kirva {

namespace keyed {

inline constexpr uint32_t kFileBlockMarker = 0x4B46424Cu;  // "KFBL"

// What a file block, its open-file list node and a descriptor take from the DOS heap.
inline constexpr uint32_t kFileBlockBytes = 224;
inline constexpr uint32_t kListNodeBytes = 8;
inline constexpr uint32_t kDescriptorBytes = 76;

struct PathLevel {
  int32_t page = 0;
  int position = 0;  // entry of the cursor at the last level, child index above it
};

struct Cursor {
  std::array<PathLevel, kMaxDepth> path{};
  int depth = 0;  // 0: before the first / after the last key
};

struct Descriptor {
  int32_t keyCount = 0;
  int32_t freeHead = kNoSlot;
  int32_t freeCount = 0;
  int32_t allocated = 0;
  int32_t slotSize = 0;  // R, or the page size P
  int32_t root = 0;
  bool duplicates = false;
  uint8_t reservedByte = 0;  // byte 21 of an index header, kept as it was read
  bool headerDirty = false;
  bool journalPending = false;
  bool reused = false;
  bool stepWithoutPosition = true;
  bool positionValid = false;
  int keyLength = 0;
  int64_t column = 0;  // B(k)
  Cursor cursor;
  // The entry the cursor rests on, when known without reading its page.
  IndexEntry at;
  bool atKnown = false;
  // Raised by every change of the tree and every reload of the header; `cursorChanges` holds its
  // value when the cursor was last placed by a descent. `ordered`: every entry went in through
  // this engine since the tree was last empty, so its keys stand in order and stepping on from
  // the cursor meets the entries a descent would.
  uint32_t changes = 0;
  uint32_t cursorChanges = 0;
  bool ordered = false;
  // The last descent of the index and where it ended, for the next one with the same key while
  // the tree is unchanged (`changes` as it was): a look-up followed by the insert or removal of
  // its key descends once.
  struct LastDescent {
    bool known = false;
    uint32_t changes = 0;
    int32_t record = 0;
    uint8_t keyLength = 0;
    std::array<char, kMaxKeyLength> key{};
    Cursor path;
    bool found = false;
  } lastDescent;
};

}  // namespace keyed

struct KfFile {
  uint32_t marker = keyed::kFileBlockMarker;
  keyed::DosFile data;
  keyed::DosFile index;
  keyed::DosFile journal;
  std::string dataName, indexName, journalName;
  int indexCount = 0;
  int64_t rowSize = 0;  // S
  int32_t rows = 0;     // page rows present after row 0
  std::vector<keyed::Descriptor> descriptors;  // indexCount + 1
  // Held writes: free-page links of the index file not yet written (see GivePageBack).
  struct UnwrittenLink {
    int index;
    int32_t page, link;
  };
  std::vector<UnwrittenLink> unwrittenLinks;
  bool modified = false;
  bool readOnly = false;
  bool journalMode = false;
  // Journal state of the running operation: headers and pages already journalled.
  std::vector<std::pair<int, int32_t>> journalled;  // (index, page); page 0 = the header
  bool journalUncommitted = false;
  int64_t journalSize = 0;  // bytes in the journal file, the reserved byte included
  // The block's and the descriptors' share of the free-memory figure, given back with the block.
  std::unique_ptr<dos::MemoryReservation> blockMemory, descriptorMemory;

  keyed::Descriptor& Data() { return descriptors[0]; }
  keyed::Descriptor& Index(int k) { return descriptors[static_cast<size_t>(k)]; }
  int64_t PageOffset(int k, int32_t page) const {
    return static_cast<int64_t>(page) * rowSize + descriptors[static_cast<size_t>(k)].column;
  }
};

}  // namespace kirva
