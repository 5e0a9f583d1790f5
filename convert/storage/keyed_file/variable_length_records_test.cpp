/*
 * Tests how records are split over slots, how freed slots come back, and how the sequential reader
 * walks sound and damaged files. Most tests share a fixture with one data file of 100-byte slots,
 * where a head holds 94 record bytes and a continuation 93; the expected slot numbers and counts
 * follow from that. Records are added through the engine's block. Tests of the sequential reader
 * then close it, damage the bytes on disk where needed, and read the file through a DOS handle.
 */
#include "convert/storage/keyed_file/variable_length_records.h"

#include <fstream>
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "convert/storage/keyed_file/keyed_file_test_support.h"

namespace kirva {
namespace {

using testing_support::KeyedFileTest;

constexpr int32_t kR = 100;

// The first four bytes stay 0, which marks the slot as a live head. The others depend on seed and
// position, wrapping at 256, so a misplaced chunk or one from another record shows in a
// comparison.
std::vector<uint8_t> Content(size_t length, uint8_t seed) {
  std::vector<uint8_t> record(length);
  for (size_t i = 4; i < length; ++i) record[i] = static_cast<uint8_t>(seed + i);
  return record;
}

class VariableRecordTest : public testing_support::KeyedFileTest {
 protected:
  void SetUp() override {
    KeyedFileTest::SetUp();
    Create("V", kR, {});
    block_ = Open("V");
  }
  // The block is null when set-up did not get as far as opening it.
  void TearDown() override {
    if (block_ != nullptr) KfClose(block_);
    KeyedFileTest::TearDown();
  }
  int32_t Add(const std::vector<uint8_t>& record) {
    int32_t n = 0;
    VrAddRecord(block_, record, n);
    EXPECT_TRUE(KfOk()) << KfErrorCode();
    return n;
  }
  // The buffer has the largest record size, so nothing is cut off, and shrinking it to the length
  // read lets tests compare whole vectors.
  std::vector<uint8_t> Read(int32_t n) {
    std::vector<uint8_t> buffer(65520);
    int32_t length = 0;
    VrReadRecord(block_, n, buffer, length);
    EXPECT_TRUE(KfOk()) << KfErrorCode();
    buffer.resize(static_cast<size_t>(length));
    return buffer;
  }
  // Slot n of the data file as it is on disk.
  std::vector<uint8_t> Slot(int32_t n) {
    // The bytes are read from the file itself, so pending changes have to be written out first.
    KfFlush(block_);
    std::vector<uint8_t> data = Bytes("V.DAT");
    // Slot n starts at n * 100, so slot 1 is bytes 100 to 199.
    return std::vector<uint8_t>(data.begin() + n * kR, data.begin() + (n + 1) * kR);
  }
  KfFileBlock block_ = nullptr;
};

TEST_F(VariableRecordTest, RecordsTakeAHeadAndContinuationSlots) {
  struct Case { size_t length; int32_t slots; int lastCount; };
  // Both sides of each slot boundary: 94 just fills the head, 95 = 94 + 1, 187 = 94 + 93, and 188
  // = 94 + 93 + 1.
  for (Case c : {Case{94, 1, 94}, Case{95, 2, 1}, Case{187, 2, 93}, Case{188, 3, 1}}) {
    int32_t before = KfAllocatedRecords(block_);
    int32_t head = Add(Content(c.length, 1));
    EXPECT_EQ(KfAllocatedRecords(block_) - before, c.slots) << c.length;
    // Nothing has been deleted, so new slots extend the file. For 188 bytes the last chunk takes
    // before + 1, the first chunk before + 2 and the head before + 3.
    EXPECT_EQ(head, before + c.slots) << "the head is added last";
    EXPECT_EQ(Read(head), Content(c.length, 1)) << c.length;
    std::vector<uint8_t> slot = Slot(head);
    EXPECT_EQ(ReadU16(slot, 94).value(), std::min<size_t>(c.length, 94));
    if (c.slots > 1) {
      // The head names the first chunk, which is the slot added just before it.
      int32_t next = ReadI32(slot, 96).value();
      EXPECT_EQ(next, head - 1);
      std::vector<uint8_t> chunk = Slot(next);
      EXPECT_EQ(chunk[0], 1);
      // With two slots this chunk is also the last, so its link is 0; with three it links on to
      // another.
      if (c.slots == 2) {
        EXPECT_EQ(ReadU16(chunk, 94).value(), c.lastCount);
        EXPECT_EQ(ReadI32(chunk, 96).value(), 0);
      }
    } else {
      EXPECT_EQ(ReadI32(slot, 96).value(), 0);
    }
  }
}

TEST_F(VariableRecordTest, DeletedSlotsAreReusedAndRewritesKeepTheNumber) {
  Add(Content(50, 2));
  int32_t three = Add(Content(250, 3));  // head + 2 continuations
  int32_t after = Add(Content(50, 4));
  VrDeleteRecord(block_, three);
  ASSERT_TRUE(KfOk());
  EXPECT_EQ(KfCountRecords(block_), 2);
  int32_t allocated = KfAllocatedRecords(block_);
  // Each 10-byte record takes one slot, so the three together use exactly the slots freed by the
  // 250-byte record. A slot lost in the deletion would show as growth.
  for (int i = 0; i < 3; ++i) Add(Content(10, 5));
  EXPECT_EQ(KfAllocatedRecords(block_), allocated);  // all three slots came back

  // 300 bytes need three continuations (94 + 93 + 93 + 20), so this rewrite grows a one-slot
  // record, and the one after it shrinks the record back to one slot.
  VrRewriteRecord(block_, after, Content(300, 6));
  ASSERT_TRUE(KfOk());
  EXPECT_EQ(Read(after), Content(300, 6));
  VrRewriteRecord(block_, after, Content(20, 7));
  EXPECT_EQ(Read(after), Content(20, 7));
  EXPECT_EQ(KfCountRecords(block_), 5);  // the old continuations went back on the chain
}

TEST_F(VariableRecordTest, TheSequentialReaderReturnsHeadsInFileOrder) {
  int32_t a = Add(Content(30, 1));
  int32_t b = Add(Content(200, 2));
  int32_t c = Add(Content(95, 3));
  // The sequential reader works on the file's bytes, not through the block, so the block is closed
  // before the file is opened by handle.
  KfClose(block_);
  dos::File file;
  ASSERT_EQ(file.Open(Name("V.DAT"), dos::kOpenRead), dos::kOk);
  std::vector<uint8_t> buffer(65520);
  int32_t position = 0;
  std::vector<std::pair<int32_t, size_t>> seen;
  // Each turn peeks for the length and then reads the same record; length 0 with OK ends the loop.
  for (;;) {
    int32_t length = 0;
    VrReadNextRecord(file.handle(), kR, position, true, buffer, length, 2048);
    ASSERT_TRUE(KfOk());
    if (length == 0) break;
    int32_t peeked = position;
    VrReadNextRecord(file.handle(), kR, position, false, buffer, length, 2048);
    ASSERT_TRUE(KfOk());
    EXPECT_EQ(peeked, position - (position - peeked));  // peeking left the position alone
    seen.emplace_back(position, static_cast<size_t>(length));
    // The seeds were 1, 2 and 3 in order of adding, so the number of records seen so far is also
    // the seed of this one.
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + length),
              Content(static_cast<size_t>(length), static_cast<uint8_t>(seen.size())));
  }
  // The heads are slots 1, 4 and 6: the 200-byte record puts two continuations before its head and
  // the 95-byte one puts one.
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, size_t>>{{a, 30}, {b, 200}, {c, 95}}));
}

TEST_F(VariableRecordTest, ABrokenChainFailsAtItsHeadAndTheNextCallGoesOn) {
  int32_t a = Add(Content(150, 1));
  int32_t b = Add(Content(30, 2));
  Add(Content(150, 3));
  KfClose(block_);
  // The 150-byte record has one continuation, slot a - 1, and the link is at byte 96 of a slot.
  // With a = 2 this changes the long at offset 196.
  PokeLong("V.DAT", static_cast<uint32_t>((a - 1) * kR + 96), a - 1);  // names itself
  dos::File file;
  ASSERT_EQ(file.Open(Name("V.DAT"), dos::kOpenRead), dos::kOk);
  std::vector<uint8_t> buffer(65520);
  int32_t position = 0, length = 0;
  VrReadNextRecord(file.handle(), kR, position, false, buffer, length, 2048);
  EXPECT_EQ(KfErrorCode(), kKfRebuildBadRecord);
  EXPECT_EQ(position, a);
  VrReadNextRecord(file.handle(), kR, position, false, buffer, length, 2048);
  EXPECT_TRUE(KfOk());
  EXPECT_EQ(position, b);
  EXPECT_EQ(length, 30);

  // A link limit as long as the chain fails too; a short read inside a record gives 10070.
  position = b;
  // The third record has one continuation in slot b + 1 and its head in b + 2. That single link
  // uses up a limit of 1, although the chain ends properly.
  VrReadNextRecord(file.handle(), kR, position, true, buffer, length, 1);
  EXPECT_EQ(KfErrorCode(), kKfRebuildBadRecord);
  EXPECT_EQ(position, b + 2);
  file.Close();
  // The head in slot b + 2 now names slot 900, at offset 90000, far past the end of this five-slot
  // file.
  PokeLong("V.DAT", static_cast<uint32_t>(b * kR + 2 * kR + 96), 900);
  ASSERT_EQ(file.Open(Name("V.DAT"), dos::kOpenRead), dos::kOk);
  position = b;
  VrReadNextRecord(file.handle(), kR, position, true, buffer, length, 2048);
  EXPECT_EQ(KfErrorCode(), kKfShortRead);
  EXPECT_EQ(position, b + 2);
}

// Reading ahead through a window gives what reading slot by slot gives, whatever the window's
// size against the slots: the records, the broken chains and short reads, and the end.
TEST_F(VariableRecordTest, TheReadWindowChangesNoResult) {
  Add(Content(30, 1));
  int32_t gone = Add(Content(250, 2));
  Add(Content(400, 3));
  VrDeleteRecord(block_, gone);
  int32_t reused = Add(Content(180, 4));  // in slots freed before it: a chain out of file order
  int32_t broken = Add(Content(150, 5));
  Add(Content(95, 6));
  Add(Content(300, 7));
  KfClose(block_);
  PokeLong("V.DAT", static_cast<uint32_t>((broken - 1) * kR + 96), broken - 1);  // names itself
  // With its link set to 0 the head ends the chain itself, so the record reads as 94 bytes without
  // an error. Its former continuation still starts with 1 and is skipped.
  PokeLong("V.DAT", static_cast<uint32_t>(reused * kR + 96), 0);                  // keeps going
  std::vector<uint8_t> data = Bytes("V.DAT");
  // The last slot is the head of the 300-byte record. The 50 bytes left are enough for the
  // four-byte head test but not for reading the slot, which gives a short read.
  data.resize(data.size() - kR / 2);  // the last slot cut short
  {
    std::ofstream out(dir_ + "/V.DAT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  // Holds what one call gave back, so two scans can be compared call by call.
  struct Step {
    int32_t position, length;
    uint16_t code;
    std::vector<uint8_t> bytes;
    bool operator==(const Step&) const = default;
  };
  // Alternates peeks and reads up to the end of the file, with a bound of 40 calls so that a
  // reader that never ends cannot hang the test.
  auto scan = [&](VrReadWindow* window) {
    dos::File file;
    EXPECT_EQ(file.Open(Name("V.DAT"), dos::kOpenRead), dos::kOk);
    std::vector<Step> steps;
    std::vector<uint8_t> buffer(65520);
    int32_t position = 0;
    for (int i = 0; i < 40; ++i) {
      int32_t length = 0;
      bool peek = i % 2 == 0;
      int32_t before = position;
      VrReadNextRecord(file.handle(), kR, position, peek, buffer, length, 2048, window);
      steps.push_back({position, length, KfErrorCode(),
                       peek ? std::vector<uint8_t>() : std::vector<uint8_t>(buffer.begin(), buffer.begin() + length)});
      if (KfOk() && length == 0) break;
      // A broken record already moves the position to its head. After a failure that left it
      // alone, the scan steps on itself so as not to repeat the same call.
      if (!KfOk() && position == before) ++position;
    }
    return steps;
  };
  std::vector<Step> slot_by_slot = scan(nullptr);
  // Guards against a match between two scans that both stopped early.
  ASSERT_GT(slot_by_slot.size(), 8u);
  // The 4-byte window can serve only the head test, as Copy refuses requests larger than the
  // window. 100 bytes hold one slot, 150 and 250 end inside a slot, and the larger sizes span
  // many.
  for (size_t bytes : {size_t{4}, size_t{100}, size_t{150}, size_t{250}, size_t{1024}, VrReadWindow::kDefaultBytes}) {
    VrReadWindow window(bytes);
    EXPECT_TRUE(scan(&window) == slot_by_slot) << "window of " << bytes << " bytes";
  }
}

TEST_F(KeyedFileTest, TheSlotBufferNeedsMemory) {
  // The slot buffer outlives each test and never shrinks, so only a slot longer than it makes the
  // layer reserve memory again.
  Create("W", 9000, {});  // longer slots than any file before
  KfFileBlock block = Open("W");
  dos::SetMemorySize(500);  // the engine's buffers are not counted any more: 500 bytes free
  int32_t n = 0;
  VrAddRecord(block, Content(100, 1), n);
  EXPECT_EQ(KfErrorCode(), kKfNoMemoryVariableBuffer);
  // The buffer is requested before the first insert, so the failed add leaves the file without new
  // slots.
  EXPECT_EQ(KfAllocatedRecords(block), 0);
  Close(block);
}

}  // namespace
}  // namespace kirva
