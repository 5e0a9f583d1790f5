// Long random sequences of record and key operations checked against an in-memory model after
// every step, with the file closed, checked by the structure checker and reopened now and then.
// The cache has the minimum of 8 buffers so that pages are written back and read again often.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "convert/storage/keyed_file/keyed_file_test_support.h"
#include "convert/storage/keyed_file/structure_checker.h"

namespace kirva {
namespace {

// Length of a record in the test file; RecordBytes fills bytes 4 to 23 and leaves the first four
// zero.
constexpr int32_t kR = 24;

struct Entry {
  std::string key;
  int32_t record;
};

// Key order as the files keep it: bytes unsigned, shorter first; record numbers among duplicates.
struct EntryLess {
  // When false, two entries with equal keys are equivalent whatever their record numbers, so the
  // set holds one entry per key.
  bool duplicates;
  bool operator()(const Entry& a, const Entry& b) const {
    int c = std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end(),
                                         [](char x, char y) {
                                           // The casts matter where char is signed: 0x80 would
                                           // otherwise sort below 'A'.
                                           return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
                                         })
                ? -1
                : (a.key == b.key ? 0 : 1);
    if (c != 0 || !duplicates) return c < 0;
    return a.record < b.record;
  }
};

struct IndexModel {
  int keyLength;
  bool duplicates;
  std::set<Entry, EntryLess> entries;
  // Where the next step goes from: nothing known, before the first / after the last, or an entry.
  enum class Cursor { kUnknown, kReset, kAt } cursor = Cursor::kUnknown;
  Entry at;

  IndexModel(int length, bool dup) : keyLength(length), duplicates(dup), entries(EntryLess{dup}) {}
};

struct ModelCase {
  int keyLength;
  int operations;
  uint32_t seed;
  bool held = false;  // the file opened with held writes, as the conversion opens its files
};

class ModelTest : public testing_support::KeyedFileTest,
                  public ::testing::WithParamInterface<ModelCase> {
 protected:
  void SetUp() override {
    KeyedFileTest::SetUp();
    Start(1 << 30);  // 8 buffers
    ASSERT_EQ(buffers_, 8);
    rng_.seed(GetParam().seed);
    int length = GetParam().keyLength;
    indexes_.emplace_back(length, false);
    indexes_.emplace_back(length, true);
    Create("M", kR, {{length, false}, {length, true}});
    block_ = OpenAsTheCaseSays();
  }
  KfFileBlock OpenAsTheCaseSays() {
    KfSetHeldDataWrites(GetParam().held);
    KfFileBlock block = Open("M");
    KfSetHeldDataWrites(false);
    return block;
  }
  void TearDown() override {
    if (block_ != nullptr) KfClose(block_);
    KeyedFileTest::TearDown();
  }

  // Returns 0 to n - 1; n must be at least 1, so callers picking from a container first check that
  // it is not empty.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string RandomKey(const IndexModel& index) {
    // Few distinct bytes, so that keys share prefixes and differ in length; 0 and 255 included.
    static const char kBytes[] = {'\x00', '\x01', 'A', 'B', 'C', 'D', 'E', 'F',
                                  '\x7F', '\x80', '\x81', '\xC0', '\xFD', '\xFE', '\xFF', 'Z'};
    // Length 0 is allowed. With keyLength 1 there are only 17 possible keys, the empty one and 16
    // single bytes, so repeats come soon.
    int length = Pick(index.keyLength + 1);
    std::string key;
    for (int i = 0; i < length; ++i) key.push_back(kBytes[Pick(16)]);
    return key;
  }

  // The smallest string the engine searches from to find keys above `key`; nullopt when none.
  static std::optional<std::string> AboveSearch(std::string key, int keyLength) {
    // A key below full length has a direct successor: nothing sorts between "A" and "A" followed
    // by a zero byte.
    if (static_cast<int>(key.size()) < keyLength) return key + '\0';
    // A full-length key is counted up from its last byte, 0xFF turning to 0 and carrying: for
    // length 4, 41 42 FF FF becomes 41 43 00 00. The loop runs out only when every byte is 0xFF.
    for (size_t i = key.size(); i-- > 0;) {
      auto byte = static_cast<uint8_t>(key[i]);
      key[i] = static_cast<char>(byte + 1);
      if (byte != 0xFF) return key;
    }
    return std::nullopt;
  }

  std::vector<uint8_t> RecordBytes(int32_t seed) {
    std::vector<uint8_t> bytes(kR);
    // Only the low byte is kept, so seeds 256 apart give the same contents; seed 1 gives 35 at
    // index 4.
    for (int i = 4; i < kR; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(seed * 31 + i);
    return bytes;
  }

  void CheckFound(const IndexModel& model, const std::optional<Entry>& expected,
                  uint16_t missing, int32_t record, const std::string& key, const char* what) {
    // On an expected miss only the error code is compared, not the record number or key.
    if (!expected) {
      ASSERT_EQ(KfErrorCode(), missing) << what;
      return;
    }
    ASSERT_TRUE(KfOk()) << what << " " << KfErrorCode();
    ASSERT_EQ(key, expected->key) << what;
    ASSERT_EQ(record, expected->record) << what;
    (void)model;
  }

  std::optional<Entry> First(const IndexModel& m, const Entry& from) {
    // Searches pass record 0, which sorts before the numbers 1 to 500 in use, so among duplicates
    // the lowest number is returned.
    auto it = m.entries.lower_bound(from);
    if (it == m.entries.end()) return std::nullopt;
    return *it;
  }

  void KeyOperation(int k) {
    IndexModel& m = indexes_[static_cast<size_t>(k - 1)];
    int32_t record = 1 + Pick(500);
    std::string key = RandomKey(m);
    Entry probe{key, m.duplicates ? record : 0};
    int32_t n = 0;
    std::string out;
    // Growing, insertions dominate; shrinking, removals do.
    int share = Pick(10);
    int operation = share < (shrinking_ ? 1 : 6) ? 0 : share < 6 ? 2 : 3 + Pick(7);
    // A walk goes on from the entry the cursor rests on, the way a caller stepping through the
    // index by searches does.
    if (operation >= 8 && m.cursor != IndexModel::Cursor::kAt) operation = 5;
    if (operation >= 8) {
      key = m.at.key;
      if (operation == 9) key = AboveSearch(key, m.keyLength).value_or(key);
      operation = operation == 8 ? 5 : 4;
    }
    switch (operation) {
      case 0: {  // insert
        bool present = m.entries.count(probe) != 0;
        KfInsertKey(block_, k, record, key);
        if (present) {
          ASSERT_EQ(KfErrorCode(), kKfKeyExists);
        } else {
          ASSERT_TRUE(KfOk()) << KfErrorCode();
          m.entries.insert(Entry{key, record});
        }
        Invalidate(m);
        break;
      }
      case 2: {  // remove, mostly an entry that exists
        if (!m.entries.empty() && Pick(4) != 0) {
          auto it = m.entries.begin();
          std::advance(it, Pick(static_cast<int>(m.entries.size())));
          probe = *it;
          key = probe.key;
          record = probe.record;
        }
        auto it = m.entries.find(probe);
        KfRemoveKey(block_, k, record, key);
        if (it == m.entries.end()) {
          ASSERT_EQ(KfErrorCode(), kKfDeleteKeyNotFound);
        } else {
          ASSERT_TRUE(KfOk()) << KfErrorCode();
          m.entries.erase(it);
        }
        Invalidate(m);
        break;
      }
      case 3: {  // find exact: the smallest record number among equal keys
        std::optional<Entry> e = First(m, Entry{key, 0});
        if (e && e->key != key) e.reset();
        KfFindExact(block_, k, n, key);
        CheckFound(m, e, kKfKeyNotFound, n, e ? e->key : key, "exact");
        Settle(m, e);
        break;
      }
      case 4: {  // find at least
        std::optional<Entry> e = First(m, Entry{key, 0});
        out = key;
        KfFindAtLeast(block_, k, n, out);
        CheckFound(m, e, kKfNoKeyAtLeast, n, out, "at least");
        Settle(m, e);
        break;
      }
      case 5: {  // find above
        std::optional<std::string> from = AboveSearch(key, m.keyLength);
        std::optional<Entry> e = from ? First(m, Entry{*from, 0}) : std::nullopt;
        out = key;
        KfFindAbove(block_, k, n, out);
        CheckFound(m, e, kKfNoKeyAbove, n, out, "above");
        Settle(m, e);
        break;
      }
      case 6:
        Step(k, true);
        break;
      case 7:
        Step(k, false);
        break;
    }
    if (Pick(8) == 0) {
      bool expected = false;
      bool exactRecord = m.duplicates && record != 0;
      if (exactRecord) {
        expected = m.entries.count(Entry{key, record}) != 0;
      } else {
        std::optional<Entry> e = First(m, Entry{key, 0});
        expected = e && e->key == key;
      }
      EXPECT_EQ(KfHasEntry(block_, k, record, key), expected);
    }
    ASSERT_EQ(KfCountKeys(block_, k), static_cast<int32_t>(m.entries.size()));
  }

  // After a change the engine re-establishes the cursor from the caller's entry, which the test
  // keeps; a reset cursor cannot be re-established that way.
  void Invalidate(IndexModel& m) {
    // A kAt position is kept even if its own entry was removed, since Step finds the neighbours by
    // order.
    if (m.cursor == IndexModel::Cursor::kReset) m.cursor = IndexModel::Cursor::kUnknown;
  }
  void Settle(IndexModel& m, const std::optional<Entry>& e) {
    if (e) {
      m.cursor = IndexModel::Cursor::kAt;
      m.at = *e;
    } else {
      // Step sees the unknown position and resets the cursor before moving.
      m.cursor = IndexModel::Cursor::kUnknown;
    }
  }

  void Step(int k, bool forward) {
    IndexModel& m = indexes_[static_cast<size_t>(k - 1)];
    if (m.cursor == IndexModel::Cursor::kUnknown || Pick(10) == 0) {
      KfResetCursor(block_, k);
      ASSERT_TRUE(KfOk());
      m.cursor = IndexModel::Cursor::kReset;
    }
    std::optional<Entry> e;
    if (m.cursor == IndexModel::Cursor::kReset) {
      // From a reset cursor a forward step expects the first entry and a backward step the last.
      if (!m.entries.empty()) e = forward ? *m.entries.begin() : *m.entries.rbegin();
    } else if (forward) {
      // Bounds are used because the entry at the position may be gone: with "B" removed from "A",
      // "B", "C", forward expects "C" and back expects "A".
      auto it = m.entries.upper_bound(m.at);
      if (it != m.entries.end()) e = *it;
    } else {
      auto it = m.entries.lower_bound(m.at);
      if (it != m.entries.begin()) e = *std::prev(it);
    }
    // Both variables go in as the current position and come back as the entry reached.
    int32_t n = m.at.record;
    std::string key = m.at.key;
    if (forward) {
      KfStepForward(block_, k, n, key);
    } else {
      KfStepBack(block_, k, n, key);
    }
    CheckFound(m, e, forward ? kKfEndOfIndex : kKfBeginningOfIndex, n, key, "step");
    if (e) {
      m.cursor = IndexModel::Cursor::kAt;
      m.at = *e;
    } else {
      m.cursor = IndexModel::Cursor::kReset;  // the end resets the cursor
    }
  }

  void RecordOperation() {
    switch (Pick(4)) {
      case 0:
      case 1: {
        // Freed slots are reused last in, first out: after removing 3 and then 7, inserts get 7,
        // then 3, then allocated_ + 1.
        int32_t expected = freed_.empty() ? allocated_ + 1 : freed_.back();
        int32_t n = 0;
        KfInsertRecord(block_, n, RecordBytes(expected + serial_));
        ASSERT_TRUE(KfOk()) << KfErrorCode();
        ASSERT_EQ(n, expected);
        if (freed_.empty()) {
          allocated_ += 1;
        } else {
          freed_.pop_back();
        }
        // Stores the seed the record was written with; serial_ must not advance between the two
        // uses.
        records_[n] = expected + serial_++;
        break;
      }
      case 2: {
        if (records_.empty()) return;
        auto it = records_.begin();
        std::advance(it, Pick(static_cast<int>(records_.size())));
        KfRemoveRecord(block_, it->first);
        ASSERT_TRUE(KfOk());
        // The number is saved before erase invalidates the iterator.
        freed_.push_back(it->first);
        records_.erase(it);
        break;
      }
      case 3: {
        if (records_.empty()) return;
        auto it = records_.begin();
        std::advance(it, Pick(static_cast<int>(records_.size())));
        std::vector<uint8_t> buffer(kR);
        KfReadRecord(block_, it->first, buffer);
        ASSERT_TRUE(KfOk());
        ASSERT_EQ(buffer, RecordBytes(it->second));
        it->second = serial_++;
        KfWriteRecord(block_, it->first, RecordBytes(it->second));
        ASSERT_TRUE(KfOk());
        break;
      }
    }
    ASSERT_EQ(KfCountRecords(block_), static_cast<int32_t>(records_.size()));
  }

  void Reopen() {
    KfClose(block_);
    ASSERT_TRUE(KfOk());
    KeyedFileStructure structure = CheckKeyedFileStructure(Name("M"));
    ASSERT_TRUE(structure.ok()) << structure.problems.front();
    ASSERT_EQ(structure.liveRecords, static_cast<int32_t>(records_.size()));
    for (size_t k = 0; k < indexes_.size(); ++k) {
      ASSERT_EQ(structure.entries[k], static_cast<int32_t>(indexes_[k].entries.size()));
      indexes_[k].cursor = IndexModel::Cursor::kUnknown;
    }
    block_ = OpenAsTheCaseSays();
    ASSERT_NE(block_, nullptr);
  }

  void CompareScan(int k) {
    const IndexModel& m = indexes_[static_cast<size_t>(k - 1)];
    KfResetCursor(block_, k);
    auto it = m.entries.begin();
    for (;;) {
      int32_t n = 0;
      std::string key;
      KfStepForward(block_, k, n, key);
      if (!KfOk()) break;
      // Checked before dereferencing, this stops at an entry the model lacks; the comparison after
      // the loop catches entries the engine lacks.
      ASSERT_NE(it, m.entries.end());
      ASSERT_EQ(key, it->key);
      ASSERT_EQ(n, it->record);
      ++it;
    }
    // The loop ends on any error, so the code must show that it was the end of the index.
    ASSERT_EQ(KfErrorCode(), kKfEndOfIndex);
    ASSERT_EQ(it, m.entries.end());
    indexes_[static_cast<size_t>(k - 1)].cursor = IndexModel::Cursor::kReset;
  }

  std::mt19937 rng_;
  std::vector<IndexModel> indexes_;
  std::map<int32_t, int32_t> records_;  // record number -> contents seed
  std::vector<int32_t> freed_;          // the deleted-record chain, head last
  // Highest slot number handed out so far; removals do not lower it.
  int32_t allocated_ = 0;
  int32_t serial_ = 0;
  bool shrinking_ = false;  // the last part of a run removes more than it adds
  KfFileBlock block_ = nullptr;
};

// Walks by searches from the entry the cursor rests on, with insertions and removals in the same
// and in the other index between the steps, and the file closed and reopened on the way.
TEST_P(ModelTest, WalksBySearchesMatchTheModel) {
  for (int step = 0; step < GetParam().operations / 2; ++step) {
    shrinking_ = step > GetParam().operations / 4;
    int k = 1 + Pick(2);
    IndexModel& m = indexes_[static_cast<size_t>(k - 1)];
    if (m.cursor != IndexModel::Cursor::kAt || Pick(3) == 0) {
      ASSERT_NO_FATAL_FAILURE(KeyOperation(k)) << "step " << step;
      continue;
    }
    for (int walk = Pick(12); walk >= 0 && m.cursor == IndexModel::Cursor::kAt; --walk) {
      std::optional<std::string> from = AboveSearch(m.at.key, m.keyLength);
      std::optional<Entry> e = from ? First(m, Entry{*from, 0}) : std::nullopt;
      int32_t n = 0;
      std::string key = m.at.key;
      KfFindAbove(block_, k, n, key);
      ASSERT_NO_FATAL_FAILURE(CheckFound(m, e, kKfNoKeyAbove, n, key, "walk")) << "step " << step;
      Settle(m, e);
      if (Pick(4) == 0) {
        ASSERT_NO_FATAL_FAILURE(KeyOperation(1 + Pick(2))) << "step " << step;
      }
    }
    if (step % 499 == 498) {
      ASSERT_NO_FATAL_FAILURE(Reopen());
    }
  }
  ASSERT_NO_FATAL_FAILURE(Reopen());
  ASSERT_NO_FATAL_FAILURE(CompareScan(1));
  ASSERT_NO_FATAL_FAILURE(CompareScan(2));
}

TEST_P(ModelTest, RandomOperationsMatchTheModel) {
  for (int step = 0; step < GetParam().operations; ++step) {
    // With 4000 operations, steps 2001 to 3999 are the shrinking part.
    shrinking_ = step > GetParam().operations / 2;
    // Mostly insertions at first, then a mix that grows and shrinks the trees.
    if (Pick(5) == 0) {
      ASSERT_NO_FATAL_FAILURE(RecordOperation());
    } else {
      ASSERT_NO_FATAL_FAILURE(KeyOperation(1 + Pick(2))) << "step " << step;
    }
    // With 4000 operations the file is reopened after steps 996, 1993, 2990 and 3987.
    if (step % 997 == 996) {
      ASSERT_NO_FATAL_FAILURE(Reopen());
    }
    if (step % 1500 == 1499) {
      ASSERT_NO_FATAL_FAILURE(CompareScan(1));
      ASSERT_NO_FATAL_FAILURE(CompareScan(2));
    }
    if (step % 331 == 330) {
      KfFlush(block_);
      ASSERT_TRUE(KfOk());
    }
  }
  // Covers the operations since the last periodic check.
  ASSERT_NO_FATAL_FAILURE(Reopen());
  ASSERT_NO_FATAL_FAILURE(CompareScan(1));
  ASSERT_NO_FATAL_FAILURE(CompareScan(2));
}

INSTANTIATE_TEST_SUITE_P(KeyLengths, ModelTest,
                         ::testing::Values(ModelCase{1, 4000, 11}, ModelCase{4, 12000, 12},
                                           ModelCase{12, 12000, 13}, ModelCase{21, 8000, 15},
                                           ModelCase{32, 10000, 14}),
                         [](const auto& info) { return "L" + std::to_string(info.param.keyLength); });
// The same with held writes: data blocks, index rows grown ahead and free-page links waiting in
// memory until a flush, a close or a reopen.
INSTANTIATE_TEST_SUITE_P(HeldWrites, ModelTest,
                         ::testing::Values(ModelCase{4, 12000, 21, true}, ModelCase{12, 12000, 22, true},
                                           ModelCase{21, 8000, 23, true}),
                         [](const auto& info) { return "L" + std::to_string(info.param.keyLength); });

}  // namespace
}  // namespace kirva
