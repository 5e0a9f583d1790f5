/*
 * Exercises the B-tree through its public calls, over pages kept in a map so that a test can count
 * them and make writes fail at a chosen point. The fixture builds a tree with two indexes of the
 * same layout, and Walk reads one of them from front to back. Random work is compared with a
 * std::set, and further tests cover the relations, emptied leaves, write errors and bad arguments.
 * The caches are kept small so that pages have to move between buffers and device.
 */
#include "convert/storage/temporary_index/temporary_btree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>

namespace kirva::storage {
namespace {

// Pages in memory; can be told to fail every write from the n-th on.
struct MemoryPages {
  std::map<std::uint32_t, std::array<std::uint8_t, kTempPageSize>> pages;
  int writes = 0;
  // Counted from 0, so a value of n lets the first n writes through; -1 turns failures off.
  int fail_from_write = -1;
};

class MemoryDevice : public PageDevice {
 public:
  explicit MemoryDevice(MemoryPages& pages) : pages_(pages) {}
  bool ReadPage(std::uint32_t page, std::span<std::uint8_t> bytes) override {
    // A page never written reads as zeros, as PageDevice requires for pages beyond the end.
    auto found = pages_.pages.find(page);
    if (found == pages_.pages.end()) {
      std::fill(bytes.begin(), bytes.end(), 0);
    } else {
      std::copy(found->second.begin(), found->second.end(), bytes.begin());
    }
    return true;
  }
  bool WritePage(std::uint32_t page, std::span<const std::uint8_t> bytes) override {
    // A refused write is not counted, so once the limit is reached every later write fails too.
    if (pages_.fail_from_write >= 0 && pages_.writes >= pages_.fail_from_write) return false;
    ++pages_.writes;
    std::copy(bytes.begin(), bytes.end(), pages_.pages[page].begin());
    return true;
  }
  bool Close() override { return true; }

 private:
  MemoryPages& pages_;
};

int CompareByte(ConstEntryBytes a, ConstEntryBytes b) { return int(a[0]) - int(b[0]); }
// Compares from the first byte on, which orders big-endian numbers by value: 255 is 00 00 00 FF
// and comes before 256, 00 00 01 00.
int CompareBig(ConstEntryBytes a, ConstEntryBytes b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end())   ? -1
         : std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end()) ? 1
                                                                                : 0;
}

// Entries of 1 + 4 bytes: a byte key and a big-endian number, so byte order is numeric order.
using Entry = std::array<std::uint8_t, 5>;
// E(1, 2510) gives the bytes 01 00 00 09 CE.
Entry E(int key, std::uint32_t n) {
  return {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
          static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

class TemporaryBTreeTest : public ::testing::Test {
 protected:
  void Build(int buffers) {
    tree_ = TemporaryBTree::Create(std::make_unique<MemoryDevice>(pages_),
                                   {{CompareByte, CompareBig, 1, 4}, {CompareByte, CompareBig, 1, 4}}, buffers);
    ASSERT_NE(tree_, nullptr);
  }
  std::vector<Entry> Walk(int index) {
    std::vector<Entry> seen;
    Entry e{};
    for (TreeResult r = tree_->Find(index, Relation::kFirst, e); r == TreeResult::kOk; r = tree_->Next(index, e)) {
      seen.push_back(e);
    }
    return seen;
  }
  // Declared before the tree so that it is destroyed after it: the tree's destructor still writes
  // its dirty pages into this map.
  MemoryPages pages_;
  std::unique_ptr<TemporaryBTree> tree_;
};

TEST_F(TemporaryBTreeTest, RandomInsertsAndDeletesMatchAModelThroughATinyCache) {
  Build(3);  // far fewer buffers than pages: every path goes through eviction
  // std::array compares byte by byte, the key first, which is the tree's own order, so the set can
  // stand as the model for duplicates, searches and the final walk.
  std::set<Entry> model;
  // The fixed seed makes a failure repeatable with the same build.
  std::mt19937 random(7);
  for (int i = 0; i < 6000; ++i) {
    Entry e = E(random() % 3, random() % 4000);
    TreeResult r = tree_->Insert(0, e);
    EXPECT_EQ(r, model.insert(e).second ? TreeResult::kOk : TreeResult::kDuplicate);
    if (i % 3 == 0) {
      Entry probe = E(random() % 3, random() % 4000);
      Entry found = probe;
      // lower_bound is the model's kAtLeast: the first entry not below the probe, or the end when
      // the tree should report none.
      auto expected = model.lower_bound(probe);
      if (tree_->Find(0, Relation::kAtLeast, found) == TreeResult::kOk) {
        ASSERT_NE(expected, model.end());
        EXPECT_EQ(found, *expected);
        ASSERT_EQ(tree_->DeleteCurrent(0), TreeResult::kOk);
        model.erase(expected);
      } else {
        EXPECT_EQ(expected, model.end());
      }
    }
  }
  EXPECT_EQ(Walk(0), std::vector<Entry>(model.begin(), model.end()));
  // The second index shares the file and the cache but got no entries, so anything found here
  // would have leaked over from the first.
  EXPECT_TRUE(Walk(1).empty());
  EXPECT_GT(pages_.pages.size(), 10u);
}

TEST_F(TemporaryBTreeTest, EveryRelationFindsItsNeighbour) {
  Build(4);
  // 500 entries exceed the 407 that fit into one leaf, so the searches run through an inner page
  // and two leaves.
  for (std::uint32_t n = 10; n <= 5000; n += 10) ASSERT_EQ(tree_->Insert(1, E(1, n)), TreeResult::kOk);
  struct Case { Relation relation; std::uint32_t probe; TreeResult result; std::uint32_t found; };
  for (const Case& c : std::vector<Case>{{Relation::kEqual, 2500, TreeResult::kOk, 2500},
                                         {Relation::kEqual, 2501, TreeResult::kNotFound, 2501},
                                         {Relation::kAtLeast, 2501, TreeResult::kOk, 2510},
                                         {Relation::kAtLeast, 2500, TreeResult::kOk, 2500},
                                         {Relation::kAbove, 2500, TreeResult::kOk, 2510},
                                         {Relation::kAtMost, 2509, TreeResult::kOk, 2500},
                                         {Relation::kAtMost, 2500, TreeResult::kOk, 2500},
                                         {Relation::kBelow, 2500, TreeResult::kOk, 2490},
                                         {Relation::kBelow, 10, TreeResult::kNotFound, 10},
                                         {Relation::kAbove, 5000, TreeResult::kNotFound, 5000},
                                         {Relation::kFirst, 0, TreeResult::kOk, 10},
                                         {Relation::kLast, 0, TreeResult::kOk, 5000}}) {
    Entry e = E(1, c.probe);
    EXPECT_EQ(tree_->Find(1, c.relation, e), c.result) << int(c.relation) << " " << c.probe;
    if (c.result == TreeResult::kOk) {
      EXPECT_EQ(e, E(1, c.found)) << int(c.relation) << " " << c.probe;
    }
  }
  // Stepping back from the last entry and forward past it.
  Entry e{};
  ASSERT_EQ(tree_->Find(1, Relation::kLast, e), TreeResult::kOk);
  EXPECT_EQ(tree_->Previous(1, e), TreeResult::kOk);
  EXPECT_EQ(e, E(1, 4990));
  // This step returns to 5000, the last entry. The next one runs off the end and drops the cursor,
  // which is why the one after it reports kNoPosition and not kNotFound again.
  EXPECT_EQ(tree_->Next(1, e), TreeResult::kOk);
  EXPECT_EQ(tree_->Next(1, e), TreeResult::kNotFound);
  EXPECT_EQ(tree_->Next(1, e), TreeResult::kNoPosition);
}

TEST_F(TemporaryBTreeTest, DeletingEverythingThenRefilling) {
  Build(8);
  // Ascending inserts leave 204 entries behind at each leaf split, so the 3000 entries spread over
  // 14 leaves.
  for (std::uint32_t n = 0; n < 3000; ++n) ASSERT_EQ(tree_->Insert(0, E(14, n)), TreeResult::kOk);
  Entry e{};
  TreeResult r = tree_->Find(0, Relation::kFirst, e);
  int deleted = 0;
  while (r == TreeResult::kOk) {
    ASSERT_EQ(tree_->DeleteCurrent(0), TreeResult::kOk);
    ++deleted;
    // No new search is needed: after a delete, stepping forward gives the entry that followed the
    // deleted one, also across a leaf boundary.
    r = tree_->Next(0, e);
  }
  EXPECT_EQ(deleted, 3000);
  // The root and all leaves still exist but are empty, so both searches must walk the whole leaf
  // chain before they give up.
  EXPECT_EQ(tree_->Find(0, Relation::kFirst, e), TreeResult::kNotFound);
  EXPECT_EQ(tree_->Find(0, Relation::kLast, e), TreeResult::kNotFound);
  e = E(14, 5);
  EXPECT_EQ(tree_->Find(0, Relation::kAtLeast, e), TreeResult::kNotFound);
  // This entry lands in a leaf in the middle of the chain, and the walk has to pass empty leaves
  // on both sides of it.
  ASSERT_EQ(tree_->Insert(0, E(14, 1500)), TreeResult::kOk);
  EXPECT_EQ(Walk(0), std::vector<Entry>{E(14, 1500)});
}

TEST_F(TemporaryBTreeTest, AFailingDeviceIsAnErrorNotACrash) {
  Build(2);
  // Create has already written the header, so the limit is set relative to the count so far: three
  // more writes succeed.
  pages_.fail_from_write = pages_.writes + 3;
  TreeResult last = TreeResult::kOk;
  // Writes happen only when a dirty page is evicted, so the error shows up some inserts after the
  // limit was set, not at once.
  for (std::uint32_t n = 0; n < 2000 && last != TreeResult::kIoError; ++n) last = tree_->Insert(0, E(1, n));
  EXPECT_EQ(last, TreeResult::kIoError);
  EXPECT_EQ(tree_->Close(), TreeResult::kIoError);
}

TEST(TemporaryBTreeCreate, RejectsBadArguments) {
  MemoryPages pages;
  EXPECT_EQ(TemporaryBTree::Create(std::make_unique<MemoryDevice>(pages), {{CompareByte, CompareBig, 1, 4}}, 0), nullptr);
  // An entry of 1001 bytes leaves room for only 2041 / 1005 = 2 entries in an inner page, below
  // the required three.
  EXPECT_EQ(TemporaryBTree::Create(std::make_unique<MemoryDevice>(pages), {{CompareByte, CompareBig, 1, 1000}}, 3),
            nullptr);
  auto tree = TemporaryBTree::Create(std::make_unique<MemoryDevice>(pages), {{CompareByte, CompareBig, 1, 4}}, 3);
  ASSERT_NE(tree, nullptr);
  Entry e = E(0, 0);
  // The tree has a single index, number 0, so index 1 is out of range; the next check passes 3
  // bytes where the layout has 5.
  EXPECT_EQ(tree->Insert(1, e), TreeResult::kBadArgument);
  std::array<std::uint8_t, 3> wrong{};
  EXPECT_EQ(tree->Insert(0, wrong), TreeResult::kBadArgument);
}

}  // namespace
}  // namespace kirva::storage
