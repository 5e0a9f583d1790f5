// The exact pages after splits, redistributions, borrowing and merges, read back from the index
// file. Keys are 4-byte big-endian numbers, so their byte order is their numeric order.
#include "convert/storage/keyed_file/index_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "convert/storage/keyed_file/keyed_file_test_support.h"
#include "convert/storage/keyed_file/structure_checker.h"

namespace kirva {
namespace {

using keyed::ConstPackedPage;

std::string Key(int value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

int Value(std::string_view key) {
  int v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(key[static_cast<size_t>(i)]);
  return v;
}

std::vector<int> Range(int first, int last, int step) {
  std::vector<int> out;
  for (int v = first; v <= last; v += step) out.push_back(v);
  return out;
}

class IndexTreeTest : public testing_support::KeyedFileTest {
 protected:
  static constexpr int kPage = 6 + 62 * 13;  // key length 4

  void SetUp() override {
    KeyedFileTest::SetUp();
    Create("T", 24, {{4, false}});
    block_ = Open("T");
  }
  void TearDown() override {
    if (block_ != nullptr) KfClose(block_);
    KeyedFileTest::TearDown();
  }

  void Insert(const std::vector<int>& values) {
    for (int v : values) {
      KfInsertKey(block_, 1, v, Key(v));
      ASSERT_TRUE(KfOk()) << KfErrorCode() << " at " << v;
    }
  }
  void Remove(int v) {
    KfRemoveKey(block_, 1, v, Key(v));
    ASSERT_TRUE(KfOk()) << KfErrorCode() << " at " << v;
  }

  // Page p as it is on disk after a flush (the bytes stay with the fixture).
  ConstPackedPage Page(int32_t p) {
    KfFlush(block_);
    snapshots_.push_back(std::make_unique<std::vector<uint8_t>>(Bytes("T.IDX")));
    const std::vector<uint8_t>& bytes = *snapshots_.back();
    size_t at = static_cast<size_t>(p) * kPage;
    static const std::array<uint8_t, kPage> kNone{};
    if (at + kPage > bytes.size()) {
      ADD_FAILURE() << "page " << p << " lies outside the file";
      return {kNone.data(), 4};
    }
    EXPECT_TRUE(keyed::CheckPage(std::span<const uint8_t>(bytes.data() + at, kPage),
                                 keyed::PageLimits{4, 1 << 30}))
        << "page " << p;
    return {bytes.data() + at, 4};
  }
  std::vector<int> Keys(int32_t p) {
    ConstPackedPage page = Page(p);
    std::vector<int> out;
    for (int i = 1; i <= page.Count(); ++i) out.push_back(Value(page.Key(i)));
    return out;
  }
  int32_t Header(int offset) { KfFlush(block_); return Long(Bytes("T.IDX"), static_cast<size_t>(offset)); }
  int32_t Root() { return Header(16); }
  int32_t PagesAllocated() { return Header(8); }
  void ExpectSound() {
    KfFlush(block_);
    auto structure = CheckKeyedFileStructure(Name("T"));
    EXPECT_TRUE(structure.ok()) << structure.problems.front();
  }

  // Root 3 over leaf 1 (10..310) and leaf 2 (330..630) with separator 320.
  void TwoLeaves() {
    Insert(Range(10, 630, 10));
    ASSERT_EQ(Root(), 3);
    ASSERT_EQ(Keys(1), Range(10, 310, 10));
    ASSERT_EQ(Keys(3), std::vector<int>{320});
    ASSERT_EQ(Keys(2), Range(330, 630, 10));
  }

  KfFileBlock block_ = nullptr;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> snapshots_;
};

TEST_F(IndexTreeTest, TheRootSplits31And31WithThe32ndGoingUp) {
  TwoLeaves();
  ConstPackedPage root = Page(3);
  EXPECT_EQ(root.LeftChild(), 1);
  EXPECT_EQ(root.Child(1), 2);
  EXPECT_EQ(root.Record(1), 320);
  EXPECT_TRUE(Page(1).IsLeaf());
  EXPECT_EQ(PagesAllocated(), 3);
}

TEST_F(IndexTreeTest, AFullLeafBesideASiblingOf40Redistributes52And51) {
  TwoLeaves();
  Insert(Range(640, 720, 10));  // right leaf: 40
  Insert(Range(5, 305, 10));    // left leaf: 62
  Insert({1});                  // the 63rd
  // Left 63 + separator + right 40 = 104: the overflowing page keeps 52, the sibling gets 51.
  std::vector<int> all{1};
  for (int v = 5; v <= 310; v += 5) all.push_back(v);
  all.push_back(320);
  for (int v = 330; v <= 720; v += 10) all.push_back(v);
  ASSERT_EQ(all.size(), 104u);
  EXPECT_EQ(Keys(1), std::vector<int>(all.begin(), all.begin() + 52));
  EXPECT_EQ(Keys(3), std::vector<int>{all[52]});
  EXPECT_EQ(Keys(2), std::vector<int>(all.begin() + 53, all.end()));
  EXPECT_EQ(PagesAllocated(), 3);  // no page allocated
  EXPECT_EQ(Page(3).Child(1), 2);
  ExpectSound();
}

TEST_F(IndexTreeTest, TheLastChildRedistributesIntoItsLeftSibling) {
  TwoLeaves();
  Insert(Range(635, 935, 10));  // right leaf: 62
  Insert(Range(315, 315, 10));  // left leaf: 32
  Insert({1000});
  std::vector<int> all = Range(10, 310, 10);
  all.push_back(315);
  all.push_back(320);
  std::vector<int> right = Range(330, 630, 10);
  for (int v : Range(635, 935, 10)) right.push_back(v);
  std::sort(right.begin(), right.end());
  right.push_back(1000);
  all.insert(all.end(), right.begin(), right.end());
  // Left 32 + separator + right 63 = 96: the overflowing right page keeps the last 48.
  ASSERT_EQ(all.size(), 96u);
  EXPECT_EQ(Keys(2), std::vector<int>(all.end() - 48, all.end()));
  EXPECT_EQ(Keys(3), std::vector<int>{all[96 - 48 - 1]});
  EXPECT_EQ(Keys(1), std::vector<int>(all.begin(), all.end() - 49));
  ExpectSound();
}

// Root 3 [a, 320] over leaf 1 (31), leaf 4 (31) and leaf 2 (62).
class ThreeLeaves : public IndexTreeTest {
 protected:
  void SetUp() override {
    IndexTreeTest::SetUp();
    TwoLeaves();
    Insert(Range(635, 935, 10));  // right leaf full
    Insert(Range(5, 305, 10));    // left leaf full
    Insert({1});                  // both siblings full: split 31 / 31
    for (int v = 1; v <= 310; v += (v == 1 ? 4 : 5)) left_.push_back(v);
    ASSERT_EQ(left_.size(), 63u);
  }
  std::vector<int> left_;  // the 63 entries of the split page, in order
};

TEST_F(ThreeLeaves, AFullLeafBesideAFullSiblingSplits) {
  EXPECT_EQ(Keys(1), std::vector<int>(left_.begin(), left_.begin() + 31));
  EXPECT_EQ(Keys(4), std::vector<int>(left_.begin() + 32, left_.end()));
  EXPECT_EQ(Keys(3), (std::vector<int>{left_[31], 320}));
  ConstPackedPage root = Page(3);
  EXPECT_EQ(root.LeftChild(), 1);
  EXPECT_EQ(root.Child(1), 4);
  EXPECT_EQ(root.Child(2), 2);
  EXPECT_EQ(Page(4).LeftChild(), 0);
  EXPECT_EQ(PagesAllocated(), 4);
  ExpectSound();
}

TEST_F(ThreeLeaves, A31BesideA31MergesInto62AndFreesOnePage) {
  Remove(left_[0]);
  // 30 + separator + 31 = 62 in the left page; page 4 goes on the free chain.
  std::vector<int> merged(left_.begin() + 1, left_.end());
  EXPECT_EQ(Keys(1), merged);
  EXPECT_EQ(Keys(3), std::vector<int>{320});
  EXPECT_EQ(Page(3).Child(1), 2);
  EXPECT_EQ(Header(0), 4);  // free head
  EXPECT_EQ(Header(4), 1);  // free count
  EXPECT_EQ(Long(Bytes("T.IDX"), 4 * kPage), -1);
  ExpectSound();
  // The next page needed comes from the free chain.
  Insert(Range(1001, 1032, 1));
  EXPECT_EQ(Header(0), -1);
  EXPECT_EQ(PagesAllocated(), 4);
  ExpectSound();
}

TEST_F(ThreeLeaves, A31BesideA35Borrows2Entries) {
  Insert({left_[60] + 1, left_[60] + 2, left_[61] + 1, left_[61] + 2});  // leaf 4: 35
  std::vector<int> sibling(left_.begin() + 32, left_.end());
  for (int v : {left_[60] + 1, left_[60] + 2, left_[61] + 1, left_[61] + 2}) sibling.push_back(v);
  std::sort(sibling.begin(), sibling.end());
  ASSERT_EQ(sibling.size(), 35u);
  Remove(left_[0]);
  // The separator comes down with one entry of the sibling; the sibling's second goes up.
  std::vector<int> left(left_.begin() + 1, left_.begin() + 31);
  left.push_back(left_[31]);
  left.push_back(sibling[0]);
  EXPECT_EQ(Keys(1), left);
  EXPECT_EQ(Keys(1).size(), 32u);
  EXPECT_EQ(Keys(3), (std::vector<int>{sibling[1], 320}));
  EXPECT_EQ(Keys(4), std::vector<int>(sibling.begin() + 2, sibling.end()));
  EXPECT_EQ(Header(0), -1);  // nothing freed
  ExpectSound();
}

TEST_F(ThreeLeaves, TheLastChildBorrowsFromItsLeftSibling) {
  for (int v : Range(635, 935, 10)) Remove(v);  // leaf 2 back to 31: 330..630
  Insert({316, 317, 318, 319});                // leaf 4: 35
  std::vector<int> sibling = Keys(4);
  ASSERT_EQ(sibling.size(), 35u);
  Remove(330);
  // Leaf 2 is the last child: the separator comes down to its front with one entry of the left
  // sibling before it, and the sibling's next entry from the end goes up.
  std::vector<int> right{319, 320};
  for (int v : Range(340, 630, 10)) right.push_back(v);
  EXPECT_EQ(Keys(2), right);
  EXPECT_EQ(Keys(3), (std::vector<int>{left_[31], 318}));
  EXPECT_EQ(Keys(4), std::vector<int>(sibling.begin(), sibling.begin() + 33));
  ExpectSound();
}

TEST_F(ThreeLeaves, AnInnerEntryGivesWayToItsPredecessor) {
  Remove(320);
  // 320 is replaced by 310, the last entry of leaf 4; leaf 4 drops to 30 and borrows
  // (62 - 30) div 2 = 16 entries from leaf 2 through the root.
  std::vector<int> right = Range(330, 630, 10);
  for (int v : Range(635, 935, 10)) right.push_back(v);
  std::sort(right.begin(), right.end());
  std::vector<int> middle(left_.begin() + 32, left_.begin() + 62);
  middle.push_back(310);
  middle.insert(middle.end(), right.begin(), right.begin() + 15);
  EXPECT_EQ(Keys(4), middle);
  EXPECT_EQ(Keys(3), (std::vector<int>{left_[31], right[15]}));
  EXPECT_EQ(Keys(2), std::vector<int>(right.begin() + 16, right.end()));
  EXPECT_FALSE(KfHasEntry(block_, 1, 0, Key(320)));
  ExpectSound();
}

TEST_F(IndexTreeTest, TheRootCollapsesAndAnEmptyIndexHasRoot0) {
  TwoLeaves();
  Remove(10);  // 30 + 320 + 31 merge; the root is left empty and its child becomes the root
  EXPECT_EQ(Root(), 1);
  std::vector<int> all = Range(20, 630, 10);
  EXPECT_EQ(Keys(1), all);
  EXPECT_EQ(Header(4), 2);  // pages 2 and 3 freed
  // The merged-away page goes first, the old root after it: the chain is 3 -> 2 -> end.
  EXPECT_EQ(Header(0), 3);
  EXPECT_EQ(Long(Bytes("T.IDX"), 3 * kPage), 2);
  EXPECT_EQ(Long(Bytes("T.IDX"), 2 * kPage), -1);
  ExpectSound();
  for (int v : all) Remove(v);
  EXPECT_EQ(Root(), 0);
  EXPECT_EQ(Header(22), 0);  // key count
  EXPECT_EQ(Header(4), 3);
  EXPECT_EQ(Header(0), 1);  // the last root joins the front of the chain: 1 -> 3 -> 2
  EXPECT_EQ(Long(Bytes("T.IDX"), 1 * kPage), 3);
  ExpectSound();
}

TEST_F(IndexTreeTest, ARootSplitAllocatesTheNewPagesBottomUp) {
  // Keys arrive in order until the root itself splits: in that one insertion the leaf's new
  // page comes first, then the inner page's, then the new root's.
  const KfFile& file = *block_;
  int32_t oldRoot = 0, before = 0;
  for (int v = 1; v < 100000; ++v) {
    oldRoot = file.descriptors[1].root;
    before = file.descriptors[1].allocated;
    Insert({v});
    if (file.descriptors[1].allocated - before == 3) break;
    ASSERT_LE(file.descriptors[1].allocated - before, 2) << v;  // 2: the leaf root splits
  }
  int32_t top = file.descriptors[1].allocated;
  ASSERT_EQ(file.descriptors[1].root, top);
  ConstPackedPage root = Page(top);
  EXPECT_EQ(root.Count(), 1);
  EXPECT_EQ(root.LeftChild(), oldRoot);
  EXPECT_EQ(root.Child(1), top - 1);
  ConstPackedPage inner = Page(top - 1);
  EXPECT_EQ(inner.Child(inner.Count()), top - 2);  // the keys came in order: the rightmost leaf
  EXPECT_TRUE(Page(top - 2).IsLeaf());
  EXPECT_EQ(inner.Count(), 31);
  EXPECT_EQ(Page(oldRoot).Count(), 31);
  ExpectSound();
}

// Bytes behind a key's length are nobody's, but they travel with their entry: entries read from
// disk keep them through splits, redistributions, borrowing, merges and predecessor
// replacement, and entries added later have zeros there. Keys of 4 bytes in an index of key
// length 8; the 4 bytes behind each old key are stamped with a function of the key.
TEST_F(IndexTreeTest, BytesBehindTheKeyLengthTravelWithTheirEntry) {
  constexpr int kL = 8, kSlot = 6 + 62 * (kL + 9);
  auto stamp = [](int v, int i) { return static_cast<uint8_t>((v * 7 + i * 31) | 1); };
  Create("U", 24, {{kL, false}});
  KfFileBlock block = Open("U");
  for (int v = 0; v < 3000; v += 3) KfInsertKey(block, 1, v, Key(v));
  ASSERT_TRUE(KfOk());
  Close(block);
  // Every page in use gets the stamps.
  std::vector<uint8_t> bytes = Bytes("U.IDX");
  for (size_t at = kSlot; at + kSlot <= bytes.size(); at += kSlot) {
    keyed::PackedPage page(bytes.data() + at, kL);
    ASSERT_TRUE(keyed::CheckPage(std::span<const uint8_t>(bytes.data() + at, kSlot),
                                 keyed::PageLimits{kL, 1 << 30}));
    for (int i = 1; i <= page.Count(); ++i) {
      ASSERT_EQ(page.Key(i).size(), 4u);
      for (int b = 4; b < kL; ++b) page.Entry(i)[keyed::kEntryKey + b] = stamp(Value(page.Key(i)), b);
    }
  }
  WriteFile("U.IDX", bytes);

  block = Open("U");
  for (int v = 1; v < 3000; v += 3) KfInsertKey(block, 1, v, Key(v));  // splits and redistributions
  ASSERT_TRUE(KfOk());
  for (int v = 0; v < 3000; v += 2) KfRemoveKey(block, 1, v, Key(v));  // borrowing and merges
  ASSERT_TRUE(KfOk()) << KfErrorCode();
  Close(block);
  auto structure = CheckKeyedFileStructure(Name("U"));
  ASSERT_TRUE(structure.ok()) << structure.problems.front();

  bytes = Bytes("U.IDX");
  std::vector<int32_t> pages{Long(bytes, 16)};  // from the root down
  int entries = 0;
  while (!pages.empty()) {
    int32_t p = pages.back();
    pages.pop_back();
    keyed::ConstPackedPage page(bytes.data() + static_cast<size_t>(p) * kSlot, kL);
    for (int c = 0; !page.IsLeaf() && c <= page.Count(); ++c) pages.push_back(page.Child(c));
    for (int i = 1; i <= page.Count(); ++i, ++entries) {
      int v = Value(page.Key(i));
      for (int b = 4; b < kL; ++b)
        ASSERT_EQ(page.Entry(i)[keyed::kEntryKey + b], v % 3 == 0 ? stamp(v, b) : 0)
            << "key " << v << " byte " << b;
    }
  }
  EXPECT_EQ(entries, Long(bytes, 22));
}

// Pages that pass the page check but name a page of their own path where another belongs: a
// change that would work on one page in two roles fails with 10070 and leaves the file as it was.
TEST_F(IndexTreeTest, AChangeMeetingOnePageInTwoRolesIsRefusedAndChangesNothing) {
  struct Case {
    const char* what;
    uint32_t at;    // the long poked into the root, page 3
    bool insert;    // else a removal
    int value;
  };
  const Case cases[] = {
      // The predecessor walk from the root's entry comes back to the root.
      {"left child is the root", 2, false, 320},
      // Borrowing or merging would take one page as both neighbours.
      {"both children are leaf 1", 6 + 4, false, 10},
      // The overflowing leaf's sibling would be its own parent.
      {"right child is the root", 6 + 4, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    TwoLeaves();
    Insert(Range(5, 305, 10));  // leaf 1: 62 entries
    KfClose(block_);
    const bool leafOne = c.at == 6 + 4 && !c.insert;
    PokeLong("T.IDX", 3 * kPage + c.at, leafOne ? 1 : 3);
    if (leafOne) {  // leaf 1 down to 31 entries, so that the removal must balance
      Poke("T.IDX", 1 * kPage, {31, 0});
    }
    std::vector<uint8_t> before = Bytes("T.IDX");
    block_ = Open("T");
    if (c.insert) {
      KfInsertKey(block_, 1, c.value, Key(c.value));
    } else {
      KfRemoveKey(block_, 1, c.value, Key(c.value));
    }
    EXPECT_EQ(KfErrorCode(), 10070);
    KfClose(block_);
    EXPECT_EQ(Bytes("T.IDX"), before);
  }
}

TEST_F(IndexTreeTest, ADeepTreeGrowsAndShrinksSoundly) {
  // Enough keys for three levels, so that inner pages split, borrow and merge too.
  std::vector<int> values(5000);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i * 7 + 3);
  std::mt19937 rng(5);
  std::shuffle(values.begin(), values.end(), rng);
  Insert(values);
  ExpectSound();
  ConstPackedPage root = Page(Root());
  ASSERT_FALSE(root.IsLeaf());
  EXPECT_FALSE(Page(root.LeftChild()).IsLeaf()) << "expected three levels";
  std::shuffle(values.begin(), values.end(), rng);
  for (size_t i = 0; i < values.size(); ++i) {
    Remove(values[i]);
    if (i % 2000 == 1999) ExpectSound();
  }
  EXPECT_EQ(Root(), 0);
  ExpectSound();
}

}  // namespace
}  // namespace kirva
