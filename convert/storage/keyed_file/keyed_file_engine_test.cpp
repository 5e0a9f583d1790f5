#include "convert/storage/keyed_file/keyed_file_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "convert/storage/keyed_file/engine_result.h"
#include "convert/storage/keyed_file/keyed_file_test_support.h"
#include "platform/dos/drive_faults.h"

namespace kirva {
namespace {

using testing_support::KeyedFileTest;
using testing_support::kMemory;
using testing_support::Record;

constexpr int32_t kR = 40;

// Index 1 takes unique keys of up to 8 bytes, index 2 takes keys of up to 4 bytes with duplicates.
// The tests rely on these lengths for their too-long and all-ones keys.
class EngineTest : public KeyedFileTest {
 protected:
  void SetUp() override {
    // The base set-up starts the engine, so it has to run before the file can be created and
    // opened.
    KeyedFileTest::SetUp();
    Create("F", kR, {{8, false}, {4, true}});
    block_ = Open("F");
  }
  void TearDown() override {
    // A test that closes the file itself leaves the block null or reopens it, so the file is not
    // closed twice.
    if (block_ != nullptr) KfClose(block_);
    KeyedFileTest::TearDown();
  }

  int32_t Add(uint8_t fill) {
    int32_t n = 0;
    KfInsertRecord(block_, n, Record(kR, fill));
    EXPECT_TRUE(KfOk()) << KfErrorCode();
    return n;
  }

  // The assertion leaves only this helper, not the calling test, which goes on after a failed
  // insertion.
  void Key(int index, int32_t record, const std::string& key) {
    KfInsertKey(block_, index, record, key);
    ASSERT_TRUE(KfOk()) << KfErrorCode() << " " << key;
  }

  // Every (record, key) of an index from the first step forward to the end.
  std::vector<std::pair<int32_t, std::string>> Forward(int index) {
    std::vector<std::pair<int32_t, std::string>> out;
    KfResetCursor(block_, index);
    for (;;) {
      int32_t record = 0;
      std::string key;
      KfStepForward(block_, index, record, key);
      if (!KfOk()) break;
      out.emplace_back(record, key);
    }
    // The loop stops on any failure, so this check tells a normal end from a read error that would
    // cut the list short.
    EXPECT_EQ(KfErrorCode(), kKfEndOfIndex);
    return out;
  }

  KfFileBlock block_ = nullptr;
};

TEST_F(KeyedFileTest, StartupSizesTheCacheFromTheFreeMemoryFigure) {
  // The data set leaves all but 50000 bytes free: 19 buffers of 2592 bytes.
  EXPECT_EQ(buffers_, 19);
  // After 18 buffers 46656 of the 50000 bytes are used and 3344 remain, enough for one more; after
  // the nineteenth only 752 are left above the limit.
  EXPECT_EQ(dos::FreeMemory(), kMemory - 19 * 2592);
  KfStartup(0, false);
  EXPECT_EQ(KfErrorCode(), kKfStartedTwice);

  KfShutdown();
  EXPECT_EQ(dos::FreeMemory(), kMemory);
  KfShutdown();
  EXPECT_EQ(KfErrorCode(), kKfNotStarted);

  // Bit 30: conventional buffers only up to 8.
  EXPECT_EQ(KfStartup(1 << 30, false), 8);
  // Without this shutdown the next start-up would fail as started twice instead of reaching the
  // sizing.
  KfShutdown();
  // Fewer than 8 fit: nothing is kept.
  EXPECT_EQ(KfStartup(static_cast<int32_t>(kMemory) - 7 * 2592 - 100, false), 0);
  // Seven buffers fit with 100 bytes to spare. The eighth is missing, so the seven reservations
  // are handed back and the free figure returns to its full value.
  EXPECT_EQ(KfErrorCode(), kKfTooFewBuffers);
  EXPECT_EQ(dos::FreeMemory(), kMemory);
  // The expanded-memory flag is accepted; there is no manager, so all buffers are conventional.
  EXPECT_EQ(KfStartup(static_cast<int32_t>(kMemory) - 50000, true), 19);
}

TEST_F(KeyedFileTest, FileBlocksNeedMemory) {
  // The file is created while memory is still ample, so the later failures come from the file
  // block alone.
  Create("F", 30, {{4, false}});
  // Eight buffers and 150 bytes: no room for a file block.
  dos::SetMemorySize(8 * 2592 + 150);
  Start(1 << 30);
  KfFileBlock block = nullptr;
  KfOpen(block, Name("F"), false, false, false, false);
  EXPECT_EQ(KfErrorCode(), kKfNoMemory);
  EXPECT_EQ(block, nullptr);
  auto pairs = testing_support::Pairs({{4, false}});
  KfCreate(Name("F"), 30, 1, pairs);
  EXPECT_EQ(KfErrorCode(), kKfNoMemoryFileBlock);
  EXPECT_TRUE(Exists("F.DAT"));  // refused before anything was deleted
  // Both refusals leave the remainder after eight buffers untouched, which shows that neither kept
  // a partial reservation.
  EXPECT_EQ(dos::FreeMemory(), 150u);
}

TEST_F(EngineTest, BlocksAndIndexNumbersAreCheckedBeforeUse) {
  int32_t n = 0;
  std::string key;
  KfFileBlock null = nullptr;
  KfInsertRecord(null, n, Record(kR, 1));
  EXPECT_EQ(KfErrorCode(), kKfInvalidBlock);
  KfFile* stranger = reinterpret_cast<KfFile*>(&n);  // never dereferenced: not on the list
  KfCountRecords(stranger);
  EXPECT_EQ(KfErrorCode(), kKfInvalidBlock);
  // The file has indexes 1 and 2, so these are the values just outside the range and a negative
  // one.
  for (int index : {0, 3, -1}) {
    KfStepForward(block_, index, n, key);
    EXPECT_EQ(KfErrorCode(), kKfIndexNumberRange) << index;
  }
  // The copy keeps the old address after the close has nulled the original. Closing through it
  // reports not open, while other operations report an invalid block.
  KfFileBlock copy = block_;
  Close(block_);
  EXPECT_EQ(block_, nullptr);
  KfClose(copy);
  EXPECT_EQ(KfErrorCode(), kKfNotOpen);
  KfClose(null);
  EXPECT_EQ(KfErrorCode(), kKfInvalidBlock);
  KfFlush(copy);
  EXPECT_EQ(KfErrorCode(), kKfInvalidBlock);
  KfShutdown();
  // The started check comes before the list lookup, so a stale block gives the not-started code
  // here.
  KfCountRecords(copy);
  EXPECT_EQ(KfErrorCode(), kKfNotStarted);
}

TEST_F(EngineTest, RecordNumbersOutsideTheSlotsAreRefused) {
  Add(1);
  Add(2);
  struct Case { int32_t number; uint16_t remove, write; };
  for (Case c : {Case{0, kKfRecordNumberRange, kKfWriteRecordZero},
                 Case{3, kKfRecordNumberRange, kKfRecordNumberRange},
                 Case{-1, kKfRecordNumberRange, kKfRecordNumberRange}}) {
    KfRemoveRecord(block_, c.number);
    EXPECT_EQ(KfErrorCode(), c.remove) << c.number;
    KfWriteRecord(block_, c.number, Record(kR, 9));
    EXPECT_EQ(KfErrorCode(), c.write) << c.number;
  }
  EXPECT_EQ(KfCountRecords(block_), 2);
  // Nothing landed past the two slots: what the open file holds beyond them (it grows ahead of
  // its records) is still marked deleted, and the flush cuts it off.
  std::vector<uint8_t> bytes = Bytes("F.DAT");
  ASSERT_GE(bytes.size(), 3u * kR);
  for (size_t at = 3u * kR; at + kR <= bytes.size(); at += kR) ASSERT_EQ(Long(bytes, at), -1) << at;
  KfFlush(block_);
  EXPECT_EQ(Bytes("F.DAT").size(), 3u * kR);
}

TEST_F(EngineTest, RecordsAreReadWrittenAndCounted) {
  int32_t a = Add(0xA1), b = Add(0xB2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  KfWriteRecord(block_, a, Record(kR, 0xC3));
  ASSERT_TRUE(KfOk());
  std::vector<uint8_t> buffer(kR);
  KfReadRecord(block_, a, buffer);
  EXPECT_EQ(buffer, Record(kR, 0xC3));
  std::vector<uint8_t> small(10);
  KfReadRecord(block_, b, small);
  EXPECT_EQ(KfErrorCode(), kKfPartialRead);
  std::vector<uint8_t> full = Record(kR, 0xB2);
  EXPECT_EQ(small, std::vector<uint8_t>(full.begin(), full.begin() + 10));
  KfRemoveRecord(block_, a);
  EXPECT_EQ(KfCountRecords(block_), 1);
  // The removed slot heads the free chain, so the next insertion takes number 1 again instead of
  // extending the file to 3.
  EXPECT_EQ(Add(0xD4), a);
}

TEST_F(EngineTest, KeysAreFoundExactlyAtLeastAndAbove) {
  Key(1, 10, "BETA");
  Key(1, 11, "ALPHA");
  Key(1, 12, "GAMMA");
  KfInsertKey(block_, 1, 13, "BETA");
  EXPECT_EQ(KfErrorCode(), kKfKeyExists);
  // Ten bytes exceed this index's key length of 8, and the key is refused, not cut.
  KfInsertKey(block_, 1, 13, "TOOLONGKEY");
  EXPECT_EQ(KfErrorCode(), kKfKeyTooLong);

  int32_t n = 0;
  KfFindExact(block_, 1, n, "BETA");
  EXPECT_TRUE(KfOk());
  EXPECT_EQ(n, 10);
  KfFindExact(block_, 1, n, "BET");
  EXPECT_EQ(KfErrorCode(), kKfKeyNotFound);
  std::string next;
  KfStepForward(block_, 1, n, next);  // the cursor rests below the key that was not met
  EXPECT_EQ(next, "BETA");

  struct Case { std::string in; uint16_t atLeast; std::string atLeastKey; uint16_t above;
                std::string aboveKey; };
  for (const Case& c : {Case{"", 0, "ALPHA", 0, "ALPHA"},
                        Case{"ALPHA", 0, "ALPHA", 0, "BETA"},
                        Case{"B", 0, "BETA", 0, "BETA"},
                        Case{"GAMMA", 0, "GAMMA", kKfNoKeyAbove, ""},
                        Case{"Z", kKfNoKeyAtLeast, "", kKfNoKeyAbove, ""}}) {
    std::string key = c.in;
    KfFindAtLeast(block_, 1, n, key);
    EXPECT_EQ(KfErrorCode(), c.atLeast) << c.in;
    if (c.atLeast == 0) {
      EXPECT_EQ(key, c.atLeastKey);
    }
    // The key is both input and output, so the first search may have replaced it with the entry it
    // found.
    key = c.in;
    KfFindAbove(block_, 1, n, key);
    EXPECT_EQ(KfErrorCode(), c.above) << c.in;
    if (c.above == 0) {
      EXPECT_EQ(key, c.aboveKey);
    }
  }
  // Record number 0 matches the key under any record; the key itself must still match in full, so
  // a prefix fails.
  EXPECT_TRUE(KfHasEntry(block_, 1, 0, "GAMMA"));
  EXPECT_FALSE(KfHasEntry(block_, 1, 0, "GAMM"));
  KfRemoveKey(block_, 1, 10, "BETA");
  EXPECT_TRUE(KfOk());
  KfRemoveKey(block_, 1, 10, "BETA");
  EXPECT_EQ(KfErrorCode(), kKfDeleteKeyNotFound);
  // Three insertions less one removal; the refused insertions and the failed second removal do not
  // change the count.
  EXPECT_EQ(KfCountKeys(block_, 1), 2);
}

// A tree read from disk may be out of order (here the root's first separator is made the smallest
// key): a walk by searches over it gives what a search from the root gives, step for step.
TEST_F(EngineTest, WalksBySearchesOverATreeFromDiskAreSearchesFromTheRoot) {
  for (int i = 0; i < 200; ++i) {
    char key[9];
    std::snprintf(key, sizeof key, "K%07d", i);
    Key(1, i + 1, key);
  }
  Close(block_);
  Start(static_cast<int32_t>(kMemory) - 50000);  // a new start knows nothing of the file
  const std::vector<uint8_t> index = Bytes("F.IDX");
  const uint32_t row = static_cast<uint32_t>(keyed::PageSize(8) + keyed::PageSize(4));
  uint32_t root = 0;
  for (uint32_t page = 1; (page + 1) * row <= index.size() && root == 0; ++page)
    if (Long(index, page * row + keyed::kPageLeftChild) != 0) root = page;
  ASSERT_NE(root, 0u);
  Poke("F.IDX", root * row + keyed::kPageHeaderBytes + keyed::kEntryKey,
       std::vector<uint8_t>(8, 0));
  block_ = Open("F");

  int32_t n = 0;
  std::string key;
  KfResetCursor(block_, 1);
  KfStepForward(block_, 1, n, key);
  ASSERT_TRUE(KfOk());
  for (int step = 0; step < 400; ++step) {
    int32_t walkedRecord = 0;
    std::string walked = key;
    KfFindAbove(block_, 1, walkedRecord, walked);
    uint16_t walkedCode = KfErrorCode();
    int32_t searchedRecord = 0;
    std::string searched = key;
    KfResetCursor(block_, 1);
    KfFindAbove(block_, 1, searchedRecord, searched);
    ASSERT_EQ(walkedCode, KfErrorCode()) << key;
    if (!KfOk()) break;
    ASSERT_EQ(walkedRecord, searchedRecord) << key;
    ASSERT_EQ(walked, searched) << key;
    key = searched;
  }
  EXPECT_EQ(KfErrorCode(), kKfNoKeyAbove);
}

TEST_F(EngineTest, FindAboveCarriesAndFailsOnAllOnes) {
  const std::string top(8, '\xFF');
  Key(1, 1, std::string("AB\xFF\xFF\xFF\xFF\xFF\xFF", 8));
  Key(1, 2, "AC");
  Key(1, 3, top);
  int32_t n = 0;
  std::string key("AB\xFF\xFF\xFF\xFF\xFF\xFF", 8);
  KfFindAbove(block_, 1, n, key);  // becomes "AC" + six bytes 0: above "AC"
  EXPECT_EQ(KfErrorCode(), 0);
  // The stored "AC" is shorter than the eight-byte search key and sorts below it, so the search
  // passes record 2 and lands on record 3.
  EXPECT_EQ(n, 3);
  // With all eight bytes at their maximum the carry has nowhere to go, so no greater key can be
  // formed.
  key = top;
  KfFindAbove(block_, 1, n, key);
  EXPECT_EQ(KfErrorCode(), kKfNoKeyAbove);
  // The cursor was reset: the next step gives the first entry.
  KfStepForward(block_, 1, n, key);
  EXPECT_EQ(n, 1);
}

TEST_F(EngineTest, DuplicatesAreOrderedByRecordNumber) {
  for (int32_t record : {30, 10, 20}) Key(2, record, "SAME");
  Key(2, 5, "LESS");
  // Even with duplicates allowed, the same pair of key and record number may be stored only once.
  KfInsertKey(block_, 2, 20, "SAME");
  EXPECT_EQ(KfErrorCode(), kKfKeyExists);
  int32_t n = 0;
  KfFindExact(block_, 2, n, "SAME");
  EXPECT_EQ(n, 10);  // the smallest record number
  std::string key;
  KfStepForward(block_, 2, n, key);
  EXPECT_EQ(n, 20);
  EXPECT_TRUE(KfHasEntry(block_, 2, 30, "SAME"));
  EXPECT_FALSE(KfHasEntry(block_, 2, 31, "SAME"));
  EXPECT_TRUE(KfHasEntry(block_, 2, 0, "SAME"));
  std::vector<std::pair<int32_t, std::string>> expected{
      {5, "LESS"}, {10, "SAME"}, {20, "SAME"}, {30, "SAME"}};
  EXPECT_EQ(Forward(2), expected);
}

TEST_F(EngineTest, SteppingRunsPastTheEndsAndAround) {
  // A page holds at most 62 entries, so 200 need several pages. The numbers have equal width,
  // which makes string order match insertion order.
  for (int i = 0; i < 200; ++i) Key(1, i + 1, "K" + std::to_string(1000 + i));
  int32_t n = 0;
  std::string key;
  KfResetCursor(block_, 1);
  KfStepForward(block_, 1, n, key);
  EXPECT_EQ(key, "K1000");
  KfResetCursor(block_, 1);
  KfStepBack(block_, 1, n, key);
  EXPECT_EQ(key, "K1199");
  // Stepping past the last entry fails once and leaves the cursor outside the entries; the next
  // step forward starts again at the first. Stepping back mirrors this.
  KfStepForward(block_, 1, n, key);
  EXPECT_EQ(KfErrorCode(), kKfEndOfIndex);
  KfStepForward(block_, 1, n, key);
  EXPECT_EQ(key, "K1000");
  KfStepBack(block_, 1, n, key);
  EXPECT_EQ(KfErrorCode(), kKfBeginningOfIndex);
  KfStepBack(block_, 1, n, key);
  EXPECT_EQ(key, "K1199");
  // All the way back down, across every page boundary.
  int count = 1;
  for (;;) {
    KfStepBack(block_, 1, n, key);
    if (!KfOk()) break;
    ++count;
  }
  // The count began at one for K1199, already delivered before the loop, so 199 further steps must
  // succeed.
  EXPECT_EQ(count, 200);
  EXPECT_EQ(Forward(1).size(), 200u);
}

TEST_F(EngineTest, SteppingAfterAChangeStartsFromTheCallersEntry) {
  for (int i = 0; i < 100; ++i) Key(1, i + 1, "K" + std::to_string(1000 + i));
  int32_t n = 0;
  std::string key = "K1050";
  KfFindExact(block_, 1, n, key);
  KfRemoveKey(block_, 1, n, key);  // the entry under the cursor goes
  // The removal invalidates the cursor, but the number and key still name the removed entry, and
  // the step finds its place from them.
  KfStepForward(block_, 1, n, key);
  EXPECT_EQ(key, "K1051");
  KfRemoveKey(block_, 1, n, key);
  KfStepBack(block_, 1, n, key);  // the greatest entry below the removed one
  // K1050 went earlier and K1051 just now, so the nearest entry below is K1049.
  EXPECT_EQ(key, "K1049");

  // The setting is copied into an index at open, so the file must be reopened to pick it up.
  // Restoring it afterwards leaves this open file unchanged but keeps the global engine state from
  // affecting later tests.
  KfSetStepWithoutPosition(false);
  KfClose(block_);
  block_ = Open("F");
  KfSetStepWithoutPosition(true);
  KfInsertKey(block_, 1, 500, "K0");
  KfStepForward(block_, 1, n, key);
  EXPECT_EQ(KfErrorCode(), kKfForwardNoPosition);
  KfStepBack(block_, 1, n, key);
  EXPECT_EQ(KfErrorCode(), kKfBackNoPosition);
}

TEST_F(EngineTest, FlushAndReopenKeepEverything) {
  for (int i = 0; i < 300; ++i) {
    int32_t n = Add(static_cast<uint8_t>(i));
    // Since 7 and 300 share no factor, the remainders run through 0 to 299 once each in scattered
    // order; i = 43 gives 301 % 300 = 1. The keys are therefore unique but not inserted in
    // sequence.
    Key(1, n, "N" + std::to_string(100000 + i * 7 % 300));
  }
  KfFlush(block_);
  ASSERT_TRUE(KfOk());
  Close(block_);
  block_ = Open("F");
  EXPECT_EQ(KfCountRecords(block_), 300);
  EXPECT_EQ(KfCountKeys(block_, 1), 300);
  auto entries = Forward(1);
  ASSERT_EQ(entries.size(), 300u);
  EXPECT_EQ(entries.front().second, "N100000");
  EXPECT_EQ(entries.back().second, "N100299");
}

TEST_F(KeyedFileTest, FilesAreCopiedThroughOneBuffer) {
  // This exceeds the copy buffer limit of 63488 bytes, so the copy needs more than one pass.
  std::vector<uint8_t> bytes(200000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  WriteFile("A.DAT", bytes);
  KfCopyFile(Name("A.DAT"), Name("B.SAV"));
  EXPECT_TRUE(KfOk()) << KfErrorCode();
  EXPECT_EQ(Bytes("B.SAV"), bytes);
  KfCopyFile(Name("NONE.DAT"), Name("C.SAV"));
  EXPECT_EQ(KfErrorCode(), kKfFileNotFound);
  // One byte less than the copy unit of 2048, so not even the smallest buffer fits, and the
  // destination must not be created.
  dos::SetMemorySize(2047);
  KfCopyFile(Name("A.DAT"), Name("C.SAV"));
  EXPECT_EQ(KfErrorCode(), kKfCopyNoMemory);
  EXPECT_FALSE(Exists("C.SAV"));
}

TEST(EngineDosErrors, DosErrorNumbersBecomeEngineCodes) {
  struct Case { uint16_t dos; bool readOnly; uint16_t code; };
  // Error 5 appears twice because its code depends on the read-only flag: 10140 when writable,
  // 10397 when read-only.
  for (Case c : {Case{2, false, 9903}, Case{3, false, 9900}, Case{17, false, 9900},
                 Case{4, false, 9901}, Case{6, false, 9904}, Case{12, false, 9908},
                 Case{152, false, 10110}, Case{5, false, 10140}, Case{150, false, 10140},
                 Case{5, true, 10397}}) {
    EXPECT_EQ(keyed::CodeForDosError(c.dos, c.readOnly), c.code) << c.dos;
  }
}

TEST_F(KeyedFileTest, TheExitHandlerClosesWhatIsStillOpen) {
  Create("X", 30, {{4, false}});
  // The statement runs in a child process that neither flushes nor closes, so only the exit
  // handler can bring the key to disk. The parent shares no memory with it and sees the outcome
  // through the files.
  EXPECT_EXIT(
      {
        KfFileBlock block = Open("X");
        KfInsertKey(block, 1, 1, "ABCD");
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  // The child's exit handler wrote the page and the headers and cleared the in-use flag.
  KfFileBlock block = Open("X");
  // A flag left set would have made the open above fail as in use, so finding the key confirms
  // both the flag and the written page.
  int32_t n = 0;
  KfFindExact(block, 1, n, "ABCD");
  EXPECT_EQ(n, 1);
  Close(block);
}


// Without held writes a record inserted, rewritten or removed is in the data file when the call
// returns; with them the records wait for KfWriteBackData (or a flush or close) and then the file
// holds exactly what the same calls leave without holding.
TEST_F(KeyedFileTest, RecordsReachTheFileWithinTheCallUnlessWritesAreHeld) {
  auto run = [&](bool held, bool& seen_at_once, std::vector<uint8_t>& after_write_back) {
    Create("W", kR, {{8, false}});
    KfSetHeldDataWrites(held);
    KfFileBlock block = Open("W");
    KfSetHeldDataWrites(false);
    seen_at_once = true;
    for (int i = 1; i <= 300; ++i) {
      int32_t n = 0;
      KfInsertRecord(block, n, Record(kR, static_cast<uint8_t>(i)));
      ASSERT_TRUE(KfOk());
      if (i % 7 == 0) KfRemoveRecord(block, n - 3);
      if (i % 5 == 0) KfWriteRecord(block, n - 1, Record(kR, 0xEE));
      std::vector<uint8_t> bytes = Bytes("W.DAT");
      seen_at_once = seen_at_once && bytes.size() >= static_cast<size_t>((n + 1) * kR) &&
                     bytes[static_cast<size_t>(n * kR + 4)] == static_cast<uint8_t>(i);
    }
    KfWriteBackData(block);
    ASSERT_TRUE(KfOk());
    after_write_back = Bytes("W.DAT");
    Close(block);
  };
  bool plain_at_once = false, held_at_once = true;
  std::vector<uint8_t> plain, held;
  run(false, plain_at_once, plain);
  std::vector<uint8_t> plain_closed = Bytes("W.DAT");
  run(true, held_at_once, held);
  EXPECT_TRUE(plain_at_once);
  EXPECT_FALSE(held_at_once);
  // Written back, the records are all there; only the header's counts wait for the close.
  ASSERT_EQ(held.size(), plain.size());
  EXPECT_TRUE(std::equal(held.begin() + kR, held.end(), plain.begin() + kR));
  EXPECT_EQ(Bytes("W.DAT"), plain_closed);
}

// A cache asked for beyond the DOS heap holds that many pages: once a tree of hundreds of pages
// has been walked, the walk needs none of the file's pages again (they are spoilt on the disk
// here). The heap still pays for 19 buffers only; a cache of those alone meets the spoilt pages.
TEST_F(KeyedFileTest, ACacheBeyondTheHeapHoldsThePagesAskedFor) {
  Create("T", kR, {{8, false}});
  KfFileBlock block = Open("T");
  for (int32_t i = 1; i <= 12000; ++i) {
    char key[9];
    std::snprintf(key, sizeof key, "%08d", static_cast<int>((i * 7919) % 12000));
    KfInsertKey(block, 1, i, key);
    ASSERT_TRUE(KfOk());
  }
  Close(block);
  const std::vector<uint8_t> sound = Bytes("T.IDX");
  auto walk_twice = [&](int64_t cacheBytes) {
    Poke("T.IDX", 0, sound);
    KfShutdown();
    KfSetCacheBytes(cacheBytes);
    EXPECT_EQ(KfStartup(static_cast<int32_t>(kMemory) - 50000, false), 19);
    EXPECT_EQ(dos::FreeMemory(), kMemory - 19 * 2592);
    KfFileBlock b = KfFileBlock{};
    KfOpen(b, Name("T"), true, false, false, false);
    int found_all = 0;
    for (int round = 0; round < 2; ++round) {
      if (round == 1) Poke("T.IDX", 4096, std::vector<uint8_t>(sound.size() - 4096, 0xFF));
      int found = 0;
      for (int32_t i = 0; i < 12000; ++i) {
        char key[9];
        std::snprintf(key, sizeof key, "%08d", static_cast<int>(i));
        int32_t record = 0;
        KfFindExact(b, 1, record, key);
        if (KfOk()) ++found;
      }
      found_all += found == 12000 ? 1 : 0;
    }
    KfClose(b);
    return found_all;
  };
  EXPECT_EQ(walk_twice(2000 * 2592), 2);
  EXPECT_EQ(walk_twice(0), 1);
  KfShutdown();
  EXPECT_EQ(dos::FreeMemory(), kMemory);
}


// While data writes are held the index file grows many zero rows at a time and the links of
// freed pages wait in memory; a flush and the close cut the file back and write the links of the
// pages still free, leaving exactly the index file the same calls leave without holding, through
// removals that free hundreds of pages and inserts that take them again.
TEST_F(KeyedFileTest, HeldWritesLeaveTheIndexFileAsWithoutThem) {
  auto run = [&](bool held, std::vector<uint8_t>& flushed, std::vector<uint8_t>& closed) {
    Create("G", kR, {{4, false}, {12, true}});
    KfSetHeldDataWrites(held);
    KfFileBlock block = Open("G");
    KfSetHeldDataWrites(false);
    auto keys = [](int i) {
      char a[16], b[16];
      std::snprintf(a, sizeof a, "%04d", (i * 7919) % 10000);
      std::snprintf(b, sizeof b, "%012d", (i * 104729) % 3001);
      return std::pair<std::string, std::string>(a, b);
    };
    auto insert = [&](int from, int to) {
      for (int i = from; i <= to; ++i) {
        auto [a, b] = keys(i);
        KfInsertKey(block, 1, i, a);
        ASSERT_TRUE(KfOk()) << i;
        KfInsertKey(block, 2, i, b);
        ASSERT_TRUE(KfOk()) << i;
        if (i % 3 == 0) {
          auto [c, d] = keys(i / 3);
          KfRemoveKey(block, 1, i / 3, c);
          ASSERT_TRUE(KfOk()) << i;
        }
      }
    };
    auto remove = [&](int from, int to) {
      for (int i = from; i <= to; ++i) {
        KfRemoveKey(block, 2, i, keys(i).second);
        ASSERT_TRUE(KfOk()) << i;
      }
    };
    insert(1, 2500);
    remove(1, 600);
    insert(2501, 2700);
    remove(601, 2400);
    KfFlush(block);
    ASSERT_TRUE(KfOk());
    flushed = Bytes("G.IDX");
    insert(2701, 4000);
    remove(2401, 3000);
    for (int i = 3001; i <= 4000; ++i) {
      int32_t found = 0;
      KfFindExact(block, 2, found, keys(i).second);
      ASSERT_TRUE(KfOk()) << i;
    }
    Close(block);
    closed = Bytes("G.IDX");
  };
  std::vector<uint8_t> plainFlushed, plainClosed, heldFlushed, heldClosed;
  run(false, plainFlushed, plainClosed);
  run(true, heldFlushed, heldClosed);
  EXPECT_GT(plainFlushed.size(), 100u * 1024);
  EXPECT_TRUE(heldFlushed == plainFlushed);
  EXPECT_TRUE(heldClosed == plainClosed);
}

// Held writes that meet a full disk: the call that has to write them back (an insert that needs a
// block's room, or the close) fails with 10075 instead of the failure going unseen.
TEST_F(KeyedFileTest, HeldWritesMeetingAFullDiskAreReported) {
  Create("D", kR, {});
  dos::SetDriveFaults(testing_support::kDrive, dos::DriveFaults::FullAfter(200000));
  KfSetHeldDataWrites(true);
  KfFileBlock block = Open("D");
  KfSetHeldDataWrites(false);
  int32_t inserted = 0;
  uint16_t code = 0;
  for (int i = 1; i <= 20000 && code == 0; ++i) {
    int32_t n = 0;
    KfInsertRecord(block, n, Record(kR, static_cast<uint8_t>(i)));
    if (KfOk()) inserted = n;
    code = KfErrorCode();
  }
  KfClose(block);
  if (code == 0) code = KfErrorCode();
  EXPECT_EQ(code, kKfShortWrite);
  EXPECT_GT(inserted, 1000);
  dos::ClearDriveFaults(testing_support::kDrive);
}

}  // namespace
}  // namespace kirva
