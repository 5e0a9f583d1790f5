// Key operations of the keyed file engine: insertion and removal through the index tree, the
// exact, at-least and above searches, the entry test, and the cursor steps with their rules for
// a cursor that an insertion or removal has made invalid.
#include <string>

#include "convert/storage/keyed_file/engine_internals.h"
#include "convert/storage/keyed_file/index_tree.h"
#include "convert/storage/keyed_file/keyed_file_engine.h"

namespace kirva {

using namespace keyed;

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
  d.cursorChanges = d.changes;
  return true;
}

// A walk asks for the entry after the one it stands on: a few steps on from the cursor find it
// without a descent. Taken only where a descent must end the same way: the cursor was placed in
// this tree as it is now, the tree is in order, and the search lies above the cursor's entry, so
// the first entry a step meets not below the search is the first in the tree. The cursor, its
// entry and the result are then those Position and a step would leave. False: descend.
constexpr int kStepsBeforeDescent = 3;

bool StepOn(KfFile& file, int index, std::string_view key, int32_t record, IndexEntry& entry,
            bool& none) {
  Descriptor& d = file.Index(index);
  if (!d.positionValid || !d.atKnown || d.cursor.depth == 0 || !d.ordered ||
      d.cursorChanges != d.changes || CompareEntry(key, record, d.at, d.duplicates) <= 0)
    return false;
  Cursor cursor = d.cursor;
  for (int step = 0; step < kStepsBeforeDescent; ++step) {
    IndexEntry next;
    bool moved = false;
    if (!StepForward(file, index, cursor, next, moved)) {
      ClearResult();  // the descent meets the fault again if it is one
      return false;
    }
    if (moved && CompareEntry(key, record, next, d.duplicates) > 0) continue;
    if (moved) entry = next;
    d.cursor = cursor;
    none = !moved;
    d.at = entry;
    d.atKnown = moved;
    return true;
  }
  return false;
}

// The first entry not below (key, record); `none` when there is none (cursor reset).
bool AtLeast(KfFile& file, int index, std::string_view key, int32_t record, IndexEntry& entry,
             bool& none) {
  Descriptor& d = file.Index(index);
  bool found = false;
  none = false;
  if (StepOn(file, index, key, record, entry, none)) return true;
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
  d.cursorChanges = d.changes;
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

}  // namespace kirva
