// The engine-wide cache of index pages, shared by every open file, with least-recently-used
// replacement. Buffers hold pages in their packed on-disk form: a miss reads the page into the
// buffer and checks it there, a write-back writes the buffer's used bytes. A page is named by
// (file block, index number, page number). The cache has a budget of memory; in a cache larger
// than the DOS heap could hold a buffer is as large as the key length of its page asks (a smaller
// one keeps a page a buffer), and a miss makes room by dropping the least recently used pages,
// writing each back first when it is dirty. Views returned by Fetch and Modify stay valid only
// until the next call that may bring another page in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "convert/storage/keyed_file/index_page.h"

namespace kirva {
struct KfFile;
}

namespace kirva::keyed {

// Where the cache reads pages from and writes them to; failures set the engine result.
class PageStore {
 public:
  virtual ~PageStore() = default;
  // Reads the page into `buffer` (at least the page size) and checks it there; false when it cannot be
  // read or does not hold together.
  virtual bool ReadPage(KfFile& file, int index, int32_t page, std::span<uint8_t> buffer) = 0;
  // Writes the page's used bytes. `journalled`: the page's before-image went to a journal not
  // committed since.
  virtual bool WritePage(KfFile& file, int index, int32_t page, ConstPackedPage in,
                         bool journalled) = 0;
};

class PageCache {
 public:
  // A cache of `buffers` buffers' worth of memory, a buffer being what a page of the longest key
  // takes; pages of shorter keys take less of it, so that more of them are held.
  PageCache(int buffers, PageStore& store);
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  // The page, read in on a miss; null when the write-back of a victim or the read failed.
  std::optional<ConstPackedPage> Fetch(KfFile& file, int index, int32_t page);
  // The cached page for a change in place, marked dirty; read in on a miss, none on failure.
  std::optional<PackedPage> Modify(KfFile& file, int index, int32_t page);
  // Makes every page of the list resident and most recently used, bringing absent ones in
  // without reading them, so that storing them next cannot fail. Each absent page must be stored
  // right after. False (nothing claimed) when a write-back fails or the list exceeds the cache.
  bool Reserve(KfFile& file, int index, std::span<const int32_t> pages);
  // Replaces the cached page with the used bytes of `contents` (bringing it in without reading)
  // and marks it dirty.
  bool Store(KfFile& file, int index, int32_t page, ConstPackedPage contents, bool journalled);
  // Forgets a page without writing it (a page that was freed).
  void Discard(KfFile& file, int index, int32_t page);
  // Writes every dirty page of the file; false on the first failure.
  bool WriteBack(KfFile& file);
  // Forgets every page of the file without writing (after WriteBack, or to drop undone changes).
  void Release(KfFile& file);
  bool IsCached(const KfFile& file, int index, int32_t page) const;
  bool IsDirty(const KfFile& file, int index, int32_t page) const;

 private:
  // A page held: its name, its place in the use order and its hash chain, and the buffer holding
  // its bytes. A slot without a file is free.
  struct Slot {
    KfFile* file = nullptr;
    int index = 0;
    int32_t page = 0;
    int previous = -1, next = -1;  // the ring in use order
    int chain = -1;                // the next slot of the same hash bucket
    int keyLength = 0;             // L of the index the page belongs to
    int buffer = -1;
    bool dirty = false;
    bool journalled = false;
    uint8_t* bytes = nullptr;

    ConstPackedPage View() const { return {bytes, keyLength}; }
    PackedPage View() { return {bytes, keyLength}; }
  };
  // The memory is cut into frames of equal size; a frame in use holds buffers for one key length
  // only, as many as fit. A frame whose last page goes is free for any key length again, so
  // memory passes between key lengths a frame at a time and never falls apart into pieces.
  struct Frame {
    int keyLength = 0;  // 0: free
    int live = 0;       // pages held
  };

  size_t BucketOf(const KfFile* file, int index, int32_t page) const {
    uint64_t mixed = (static_cast<uint64_t>(static_cast<uint32_t>(page)) * 0x9E3779B97F4A7C15ull) ^
                     (static_cast<uint64_t>(index) * 0xC2B2AE3D27D4EB4Full) ^
                     (reinterpret_cast<uintptr_t>(file) >> 4) * 0x165667B19E3779F9ull;
    return static_cast<size_t>(mixed >> 32) & (buckets_.size() - 1);
  }
  int Find(const KfFile& file, int index, int32_t page) const;
  // A slot holding the page, named and most recently used, its bytes not filled in: room is made
  // by writing back (when dirty) and dropping the least recently used pages. -1 on failure.
  int Take(KfFile& file, int index, int32_t page);
  // A free buffer for a page of key length L, from a frame of that length or a free frame; -1
  // when there is none.
  int TakeBuffer(int keyLength);
  void GiveBufferBack(int buffer);
  uint8_t* BufferAt(int buffer, int keyLength) const;
  int FrameBuffers(int keyLength) const;
  // Frees a frame of key length L by moving its pages into free buffers of other frames of L
  // (views are not kept across a miss); false when L's free buffers are too few for that.
  bool FreeAFrame(int keyLength);
  // Writes the least recently used page back when dirty and drops it; false when the write fails.
  bool Evict();
  // Gives the slot a page's name and buffer, most recently used; Unname takes its name and its
  // place in the use order away.
  void Name(int slot, KfFile& file, int index, int32_t page, int keyLength, int buffer);
  void Unname(int slot);
  // Drops the slot's page and gives its buffer back.
  void Free(int slot);
  void MoveToFront(int slot);
  void Unlink(int slot);
  void LinkFront(int slot);

  PageStore& store_;
  size_t frameBytes_ = 0;
  bool onePagePerFrame_ = false;
  int buffersPerFrame_ = 0;  // buffer numbers per frame: frame f has f * this .. + this - 1
  std::unique_ptr<uint8_t[]> memory_;
  std::vector<Frame> frames_;
  std::vector<int> freeFrames_;
  std::vector<int> owners_;  // owners_[buffer]: the slot using it, -1 when none
  // The free buffers of the frames in use, by key length.
  std::array<std::vector<int>, kMaxKeyLength + 1> freeBuffers_;
  // Reserved for as many pages as the memory could hold, so that slots never move.
  std::vector<Slot> slots_;
  std::vector<int> freeSlots_;
  int head_ = -1;             // the most recently used slot, the one before it the least; -1: none
  std::vector<int> claimed_;  // Reserve's scratch: the slots it brought in
  // The named slots by hash of their names: each bucket heads a chain, so that a page is found in
  // a few steps however large the cache.
  std::vector<int> buckets_;
};

}  // namespace kirva::keyed
