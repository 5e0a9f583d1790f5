// The page cache on a store that records its calls: replacement of the least recently used
// buffer, a dirty victim written before its buffer is reused, pages of short keys taking less of
// a large cache's memory than those of long ones, and no page ever found in a buffer that does not
// hold it (after Discard, Release, with several files and indexes naming the same page numbers,
// and when a new file block takes the address of a released one).
#include "convert/storage/keyed_file/page_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/file_block.h"

namespace kirva::keyed {
namespace {

// Every page read holds one entry whose record number tells which read brought it in.
class RecordingStore : public PageStore {
 public:
  bool ReadPage(KfFile& file, int index, int32_t page, std::span<uint8_t> buffer) override {
    log += "r" + Name(file, index, page) + " ";
    PackedPage p(buffer.data(), file.Index(index).keyLength);
    p.Clear(0);
    InsertAt(p, 1, NewEntry(++reads, "k", file.Index(index).keyLength));
    return true;
  }
  bool WritePage(KfFile& file, int index, int32_t page, ConstPackedPage in, bool) override {
    log += "w" + Name(file, index, page) + " ";
    writtenBytes = in.UsedBytes();
    return true;
  }
  std::string Name(const KfFile& file, int index, int32_t page) {
    return names.at(&file) + std::to_string(index) + ":" + std::to_string(page);
  }

  std::map<const KfFile*, std::string> names;
  std::string log;
  int32_t reads = 0;
  int writtenBytes = 0;
};

class PageCacheTest : public ::testing::Test {
 protected:
  // Both indexes have the longest keys unless told otherwise: a page per buffer.
  KfFile& NewFile(std::optional<KfFile>& slot, const std::string& name, int keyLength1 = 32,
                  int keyLength2 = 32) {
    slot.emplace();
    slot->indexCount = 2;
    slot->descriptors.resize(3);
    slot->Index(1).keyLength = keyLength1;
    slot->Index(2).keyLength = keyLength2;
    store_.names[&*slot] = name;
    return *slot;
  }
  // The record number of the page's entry: which read brought the page in.
  int32_t Read(KfFile& file, int index, int32_t page) {
    std::optional<ConstPackedPage> p = cache_.Fetch(file, index, page);
    EXPECT_TRUE(p.has_value());
    return p ? p->Record(1) : -1;
  }
  std::string TakeLog() {
    std::string log = store_.log;
    store_.log.clear();
    return log;
  }

  RecordingStore store_;
  PageCache cache_{3, store_};
};

TEST_F(PageCacheTest, TheLeastRecentlyUsedBufferIsTakenAndADirtyOneWrittenFirst) {
  std::optional<KfFile> slot;
  KfFile& a = NewFile(slot, "A");
  Read(a, 1, 1);
  Read(a, 1, 2);
  Read(a, 1, 3);
  EXPECT_EQ(Read(a, 1, 1), 1);  // a hit: page 1 becomes the most recently used
  Read(a, 1, 4);                // takes page 2's buffer
  EXPECT_EQ(TakeLog(), "rA1:1 rA1:2 rA1:3 rA1:4 ");
  EXPECT_FALSE(cache_.IsCached(a, 1, 2));

  // A change in place makes page 3 dirty and the most recently used; the next two misses take
  // the buffers of pages 1 and 4, the third takes page 3's after writing it.
  std::optional<PackedPage> changed = cache_.Modify(a, 1, 3);
  ASSERT_TRUE(changed.has_value());
  InsertAt(*changed, 2, NewEntry(99, "z", 32));
  Read(a, 2, 1);
  Read(a, 2, 2);
  EXPECT_TRUE(cache_.IsDirty(a, 1, 3));
  Read(a, 2, 3);
  EXPECT_EQ(TakeLog(), "rA2:1 rA2:2 wA1:3 rA2:3 ");
  EXPECT_EQ(store_.writtenBytes, 6 + 2 * 41);  // the used bytes of two entries of key length 32

  // Reserve and Store bring a page in without reading it (in page 2:1's buffer); a discarded
  // page's buffer is the next one taken.
  std::vector<int32_t> pages{7};
  ASSERT_TRUE(cache_.Reserve(a, 1, pages));
  PageBuffer bytes{};
  PackedPage fresh(bytes.data(), 32);
  fresh.Clear(0);
  InsertAt(fresh, 1, NewEntry(700, "x", 32));
  ASSERT_TRUE(cache_.Store(a, 1, 7, fresh, false));
  EXPECT_EQ(Read(a, 1, 7), 700);
  cache_.Discard(a, 1, 7);
  Read(a, 2, 2);  // still cached; page 2:3 is now the least recently used page
  Read(a, 1, 8);  // takes the discarded page's buffer, so page 2:3 stays
  EXPECT_TRUE(cache_.IsCached(a, 2, 3));
  EXPECT_TRUE(cache_.IsCached(a, 2, 2));
  EXPECT_FALSE(cache_.IsCached(a, 1, 7));
  EXPECT_EQ(TakeLog(), "rA1:8 ");
}

TEST_F(PageCacheTest, APageIsFoundOnlyWhereItIsHeld) {
  std::optional<KfFile> slotA, slotB;
  KfFile& a = NewFile(slotA, "A");
  KfFile& b = NewFile(slotB, "B");
  // The same index and page number in two files, and the same page number in two indexes.
  int32_t a15 = Read(a, 1, 5), b15 = Read(b, 1, 5), a25 = Read(a, 2, 5);
  EXPECT_EQ(Read(b, 1, 5), b15);
  EXPECT_EQ(Read(a, 1, 5), a15);
  EXPECT_EQ(Read(a, 2, 5), a25);
  EXPECT_EQ(TakeLog(), "rA1:5 rB1:5 rA2:5 ");

  cache_.Discard(a, 1, 5);
  EXPECT_GT(Read(a, 1, 5), a25);  // read again
  EXPECT_EQ(Read(b, 1, 5), b15);
  cache_.Release(b);
  EXPECT_FALSE(cache_.IsCached(b, 1, 5));
  EXPECT_GT(Read(b, 1, 5), b15);
  EXPECT_EQ(TakeLog(), "rA1:5 rB1:5 ");

  // A new block at the address of a released one finds none of the old block's pages.
  cache_.Release(a);
  const KfFile* address = &a;
  KfFile& again = NewFile(slotA, "C");
  ASSERT_EQ(&again, address);
  int32_t before = store_.reads;
  EXPECT_GT(Read(again, 1, 5), before);
  EXPECT_GT(Read(again, 2, 5), before);
  EXPECT_EQ(TakeLog(), "rC1:5 rC2:5 ");
}


// A cache the DOS heap could hold keeps a page a buffer whatever its key length, as the engine
// sized it: a short page takes a buffer as a long one does, the least recently used page makes
// room (written first when dirty), and a list to reserve counts in buffers.
TEST_F(PageCacheTest, ASmallCacheHoldsAPageABuffer) {
  PageCache cache(2, store_);
  std::optional<KfFile> slot;
  KfFile& a = NewFile(slot, "A", 4, 32);
  ASSERT_TRUE(cache.Fetch(a, 1, 1).has_value());
  std::optional<PackedPage> changed = cache.Modify(a, 1, 2);
  ASSERT_TRUE(changed.has_value());
  InsertAt(*changed, 2, NewEntry(99, "z", 4));
  ASSERT_TRUE(cache.Fetch(a, 1, 1).has_value());  // least recently used first: 2 1
  ASSERT_TRUE(cache.Fetch(a, 2, 1).has_value());  // a long page takes the place of short page 2
  EXPECT_EQ(TakeLog(), "rA1:1 rA1:2 wA1:2 rA2:1 ");
  EXPECT_EQ(store_.writtenBytes, UsedPageBytes(2, 4));
  EXPECT_TRUE(cache.IsCached(a, 1, 1));
  EXPECT_FALSE(cache.IsCached(a, 1, 2));
  ASSERT_TRUE(cache.Fetch(a, 1, 3).has_value());  // and a short one the place of page 1
  EXPECT_EQ(TakeLog(), "rA1:3 ");
  EXPECT_FALSE(cache.IsCached(a, 1, 1));
  std::vector<int32_t> three{7, 8, 9};
  EXPECT_FALSE(cache.Reserve(a, 1, three));
  EXPECT_EQ(Result().code, kKfNoMemory);
  ClearResult();
  std::vector<int32_t> two{20, 21};
  ASSERT_TRUE(cache.Reserve(a, 1, two));
  for (int32_t page : two) EXPECT_TRUE(cache.IsCached(a, 1, page));
  EXPECT_EQ(TakeLog(), "");  // nothing read, and the pages that went were clean
}

// A large cache against a model of least-recently-used order: for thousands of fetches, discards
// and releases over two files, four key lengths and page numbers that collide in any hash, the
// pages held are always the most recently used ones, a page is read exactly when it is not held,
// and the cache holds more pages than it has buffers' worth of memory.
TEST_F(PageCacheTest, ALargeCacheKeepsLeastRecentlyUsedOrder) {
  constexpr int kBuffers = 300;
  PageCache cache(kBuffers, store_);
  std::optional<KfFile> slotA, slotB;
  KfFile* files[2] = {&NewFile(slotA, "A", 4, 21), &NewFile(slotB, "B", 10, 32)};
  struct Name {
    KfFile* file;
    int index;
    int32_t page;
    bool operator==(const Name&) const = default;
  };
  std::vector<Name> model;  // the pages held, most recently used first
  std::map<int64_t, int32_t> contents;  // the record number each page held last showed
  std::set<int64_t> dirty;              // the pages changed since they were read
  int32_t changes = 1000000;
  auto Id = [&](const KfFile* file, int index, int32_t page) {
    return (file == files[0] ? 0 : 1) * (int64_t{1} << 40) + int64_t{index} * (int64_t{1} << 32) + page;
  };
  size_t most = 0;
  uint32_t random = 12345;
  auto next = [&](uint32_t range) {
    random = random * 1103515245u + 12345u;
    return (random >> 8) % range;
  };
  for (int step = 0; step < 30000; ++step) {
    Name name{files[next(2)], 1 + static_cast<int>(next(2)), static_cast<int32_t>(next(900)) * 1024};
    auto held = std::find(model.begin(), model.end(), name);
    uint32_t action = next(100);
    if (action == 0) {
      cache.Release(*name.file);
      std::erase_if(model, [&](const Name& n) { return n.file == name.file; });
      continue;
    }
    if (action < 4) {
      cache.Discard(*name.file, name.index, name.page);
      if (held != model.end()) model.erase(held);
      continue;
    }
    int32_t reads = store_.reads;
    std::optional<ConstPackedPage> page = cache.Fetch(*name.file, name.index, name.page);
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(store_.reads != reads, held == model.end()) << step;
    // A page held keeps its bytes and its dirty mark, wherever the cache has moved it.
    const int64_t id = Id(name.file, name.index, name.page);
    if (held == model.end()) {
      contents[id] = page->Record(1);
      dirty.erase(id);
    } else {
      ASSERT_EQ(page->Record(1), contents[id]) << step;
      ASSERT_EQ(cache.IsDirty(*name.file, name.index, name.page), dirty.contains(id)) << step;
    }
    if (action < 10) {
      std::optional<PackedPage> changed = cache.Modify(*name.file, name.index, name.page);
      ASSERT_TRUE(changed.has_value());
      page_bytes::StoreI32(changed->Entry(1) + kEntryRecord, ++changes);
      contents[id] = changes;
      dirty.insert(id);
    }
    if (held != model.end()) model.erase(held);
    model.insert(model.begin(), name);
    // What stays is a run of the most recently used pages.
    size_t kept = 0;
    while (kept < model.size() && cache.IsCached(*model[kept].file, model[kept].index, model[kept].page))
      ++kept;
    ASSERT_GE(kept, 1u) << step;
    for (size_t i = kept; i < model.size(); ++i)
      ASSERT_FALSE(cache.IsCached(*model[i].file, model[i].index, model[i].page)) << step;
    model.resize(kept);
    most = std::max(most, model.size());
  }
  EXPECT_GT(most, static_cast<size_t>(kBuffers));  // short keys: more pages than buffers
}

}  // namespace
}  // namespace kirva::keyed
