// The engine-wide cache of index pages, shared by every open file, with least-recently-used
// replacement. Buffers hold pages in their packed on-disk form: a miss reads the page into the
// buffer and checks it there, a write-back writes the buffer's used bytes. A page is named by
// (file block, index number, page number). A miss takes the least recently used buffer, writing
// it back first when it is dirty. Views returned by Fetch and Modify stay valid only until the
// next call that may bring another page in.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // Reads the page into `buffer` (kPageBufferBytes) and checks it there; false when it cannot be
  // read or does not hold together.
  virtual bool ReadPage(KfFile& file, int index, int32_t page, std::span<uint8_t> buffer) = 0;
  // Writes the page's used bytes. `journalled`: the page's before-image went to a journal not
  // committed since.
  virtual bool WritePage(KfFile& file, int index, int32_t page, ConstPackedPage in,
                         bool journalled) = 0;
};

class PageCache {
 public:
  PageCache(int buffers, PageStore& store);
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  int buffers() const { return static_cast<int>(buffers_.size()); }

  // The page, read in on a miss; null when the write-back of the victim or the read failed.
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
  struct Key {
    KfFile* file;  // null when the buffer is free
    int index;
    int32_t page;
  };
  struct Buffer {
    bool dirty = false;
    bool journalled = false;
    int keyLength = 0;            // L of the index the page belongs to
    PageBuffer bytes;

    ConstPackedPage View() const { return {bytes.data(), keyLength}; }
    PackedPage View() { return {bytes.data(), keyLength}; }
  };

  size_t BucketOf(const KfFile* file, int index, int32_t page) const {
    uint64_t mixed = (static_cast<uint64_t>(static_cast<uint32_t>(page)) * 0x9E3779B97F4A7C15ull) ^
                     (static_cast<uint64_t>(index) * 0xC2B2AE3D27D4EB4Full) ^
                     (reinterpret_cast<uintptr_t>(file) >> 4) * 0x165667B19E3779F9ull;
    return static_cast<size_t>(mixed >> 32) & (buckets_.size() - 1);
  }
  int Find(const KfFile& file, int index, int32_t page) const;
  // A buffer to hold a new page: the least recently used, written back when dirty; -1 on failure.
  int TakeVictim();
  // Gives a taken buffer its name.
  void Name(int buffer, KfFile& file, int index, int32_t page);
  // Drops the buffer's name and state, leaving it free where it stands in the ring.
  void Clear(int buffer);
  void Forget(int buffer);
  void MoveToFront(int buffer);
  void MoveToBack(int buffer);
  void Unlink(int buffer);
  void LinkFront(int buffer);

  PageStore& store_;
  std::vector<Buffer> buffers_;
  std::vector<Key> names_;  // names_[b]: the page buffer b holds; file null when free
  // The ring in use order, apart from the buffers so that reordering it touches a few bytes:
  // head_ is the most recently used, the one before it the least.
  struct Link {
    int previous = 0, next = 0;
  };
  std::vector<Link> ring_;
  std::vector<int> claimed_;  // Reserve's scratch: the buffers it brought in
  // The named buffers by hash of their names: each bucket heads a chain through chain_, so that a
  // page is found in a few steps however large the cache.
  std::vector<int> buckets_;
  std::vector<int> chain_;
  int head_ = 0;
};

}  // namespace kirva::keyed
