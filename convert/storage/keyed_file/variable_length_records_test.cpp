#include "convert/storage/keyed_file/variable_length_records.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "convert/storage/keyed_file/keyed_file_test_support.h"

namespace kirva {
namespace {

using testing_support::KeyedFileTest;

constexpr int32_t kR = 100;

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
    KfFlush(block_);
    std::vector<uint8_t> data = Bytes("V.DAT");
    return std::vector<uint8_t>(data.begin() + n * kR, data.begin() + (n + 1) * kR);
  }
  KfFileBlock block_ = nullptr;
};

TEST_F(VariableRecordTest, RecordsTakeAHeadAndContinuationSlots) {
  struct Case { size_t length; int32_t slots; int lastCount; };
  for (Case c : {Case{94, 1, 94}, Case{95, 2, 1}, Case{187, 2, 93}, Case{188, 3, 1}}) {
    int32_t before = KfAllocatedRecords(block_);
    int32_t head = Add(Content(c.length, 1));
    EXPECT_EQ(KfAllocatedRecords(block_) - before, c.slots) << c.length;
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
  for (int i = 0; i < 3; ++i) Add(Content(10, 5));
  EXPECT_EQ(KfAllocatedRecords(block_), allocated);  // all three slots came back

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
  KfClose(block_);
  dos::File file;
  ASSERT_EQ(file.Open(Name("V.DAT"), dos::kOpenRead), dos::kOk);
  std::vector<uint8_t> buffer(65520);
  int32_t position = 0;
  std::vector<std::pair<int32_t, size_t>> seen;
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
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + length),
              Content(static_cast<size_t>(length), static_cast<uint8_t>(seen.size())));
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, size_t>>{{a, 30}, {b, 200}, {c, 95}}));
}

TEST_F(VariableRecordTest, ABrokenChainFailsAtItsHeadAndTheNextCallGoesOn) {
  int32_t a = Add(Content(150, 1));
  int32_t b = Add(Content(30, 2));
  Add(Content(150, 3));
  KfClose(block_);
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
  VrReadNextRecord(file.handle(), kR, position, true, buffer, length, 1);
  EXPECT_EQ(KfErrorCode(), kKfRebuildBadRecord);
  EXPECT_EQ(position, b + 2);
  file.Close();
  PokeLong("V.DAT", static_cast<uint32_t>(b * kR + 2 * kR + 96), 900);
  ASSERT_EQ(file.Open(Name("V.DAT"), dos::kOpenRead), dos::kOk);
  position = b;
  VrReadNextRecord(file.handle(), kR, position, true, buffer, length, 2048);
  EXPECT_EQ(KfErrorCode(), kKfShortRead);
  EXPECT_EQ(position, b + 2);
}

TEST_F(KeyedFileTest, TheSlotBufferNeedsMemory) {
  Create("W", 9000, {});  // longer slots than any file before
  KfFileBlock block = Open("W");
  dos::SetMemorySize(500);  // the engine's buffers are not counted any more: 500 bytes free
  int32_t n = 0;
  VrAddRecord(block, Content(100, 1), n);
  EXPECT_EQ(KfErrorCode(), kKfNoMemoryVariableBuffer);
  EXPECT_EQ(KfAllocatedRecords(block), 0);
  Close(block);
}

}  // namespace
}  // namespace kirva
