// Failing disks and broken files: a disk that fills, broken free chains, a process killed in
// the middle of its changes, a drive that is not ready.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "convert/storage/keyed_file/keyed_file_engine.h"
#include "convert/storage/keyed_file/keyed_file_test_support.h"
#include "convert/storage/keyed_file/structure_checker.h"

namespace kirva {
namespace {

using testing_support::KeyedFileTest;
using testing_support::Record;

constexpr int32_t kR = 60;

class FaultTest : public KeyedFileTest {
 protected:
  void Fill(KfFileBlock block, int count, int first = 0) {
    for (int i = first; i < first + count; ++i) {
      int32_t n = 0;
      KfInsertRecord(block, n, Record(kR, static_cast<uint8_t>(i)));
      ASSERT_TRUE(KfOk()) << KfErrorCode();
      KfInsertKey(block, 1, n, "KEY" + std::to_string(10000 + i));
      ASSERT_TRUE(KfOk()) << KfErrorCode();
    }
  }
};

TEST_F(FaultTest, AFullDiskGives10075AndLeavesTheInUseFlagForTheNextOpen) {
  Create("F", kR, {{12, false}});
  KfFileBlock block = Open("F");
  Fill(block, 100);
  Close(block);

  dos::DriveFaults faults;
  faults.full_after_bytes = 30000;
  dos::SetDriveFaults(testing_support::kDrive, faults);
  block = Open("F");
  uint16_t code = 0;
  for (int i = 100; i < 5000 && code == 0; ++i) {
    int32_t n = 0;
    KfInsertRecord(block, n, Record(kR, 1));
    if (KfOk()) KfInsertKey(block, 1, n, "KEY" + std::to_string(10000 + i));
    code = KfErrorCode();
  }
  EXPECT_EQ(code, kKfShortWrite);
  EXPECT_EQ(KfErrorClass(), 4);
  KfClose(block);  // the headers cannot be written back either
  dos::ClearDriveFaults(testing_support::kDrive);

  EXPECT_EQ(Bytes("F.DAT")[20], 1);
  KfOpen(block, Name("F"), false, false, false, false);
  EXPECT_EQ(KfErrorCode(), kKfInUse);
  EXPECT_EQ(block, nullptr);
}

TEST_F(FaultTest, ABrokenFreeChainGives10170AndTakesNothing) {
  struct Case {
    const char* what;
    const char* file;
    int field;  // which long to break: the header's free head, or the link in the head slot
    int32_t value;
  };
  for (const Case& c : {Case{"record chain head beyond allocated", "F.DAT", 0, 99},
                        Case{"record chain head 0", "F.DAT", 0, 0},
                        Case{"record chain link outside", "F.DAT", 1, 500},
                        Case{"page chain head beyond allocated", "F.IDX", 0, 77},
                        Case{"page chain link outside", "F.IDX", 1, -5}}) {
    Create("F", kR, {{12, false}});
    KfFileBlock block = Open("F");
    Fill(block, 70);  // two leaves under a root
    for (int i = 0; i < 40; ++i) KfRemoveKey(block, 1, i + 1, "KEY" + std::to_string(10000 + i));
    KfRemoveRecord(block, 3);
    KfRemoveRecord(block, 7);
    Close(block);
    std::vector<uint8_t> dat = Bytes("F.DAT"), idx = Bytes("F.IDX");
    bool data = std::string(c.file) == "F.DAT";
    int32_t head = Long(data ? dat : idx, 0);
    ASSERT_GT(head, 0) << c.what;
    uint32_t at = c.field == 0 ? 0 : static_cast<uint32_t>(data ? head * kR : head * (6 + 62 * 21));
    PokeLong(c.file, at, c.value);
    dat = Bytes("F.DAT");
    idx = Bytes("F.IDX");

    block = Open("F");
    int32_t before = KfCountRecords(block);
    if (data) {
      int32_t n = 0;
      KfInsertRecord(block, n, Record(kR, 1));
    } else {
      // The root page is merged away: the leaf left needs a new page when it splits.
      for (int i = 0; i < 40 && KfOk(); ++i) KfInsertKey(block, 1, 1, "KEY" + std::to_string(20000 + i));
    }
    EXPECT_EQ(KfErrorCode(), kKfBrokenChain) << c.what;
    EXPECT_EQ(KfCountRecords(block), before) << c.what;
    // The failed insertion left the tree as it was: every counted key is there, in order.
    int32_t keys = KfCountKeys(block, 1), seen = 0, n = 0;
    std::string key, previous;
    KfResetCursor(block, 1);
    for (KfStepForward(block, 1, n, key); KfOk(); KfStepForward(block, 1, n, key)) {
      EXPECT_LT(previous, key);
      previous = key;
      ++seen;
    }
    EXPECT_EQ(seen, keys) << c.what;
    KfClose(block);
    // The header still names the broken chain as it was: nothing was taken from it.
    EXPECT_EQ(Long(Bytes(c.file), 0), Long(data ? dat : idx, 0)) << c.what;
    EXPECT_EQ(Long(Bytes(c.file), 4), Long(data ? dat : idx, 4)) << c.what;
  }
}

TEST_F(FaultTest, AProcessKilledWhileInsertingLeavesFilesThatOpenWith10010) {
  Create("F", kR, {{12, false}});
  EXPECT_EXIT(
      {
        KfFileBlock block = Open("F");
        for (int i = 0;; ++i) {
          int32_t n = 0;
          KfInsertRecord(block, n, Record(kR, 1));
          KfInsertKey(block, 1, n, "KEY" + std::to_string(10000 + i));
          if (i == 500) std::raise(SIGKILL);
        }
      },
      ::testing::KilledBySignal(SIGKILL), "");
  KfFileBlock block = nullptr;
  KfOpen(block, Name("F"), false, false, false, false);
  EXPECT_EQ(KfErrorCode(), kKfInUse);
  EXPECT_EQ(block, nullptr);
}

TEST_F(FaultTest, CriticalErrorsBecome10110) {
  Create("F", kR, {{12, false}});
  dos::DriveFaults faults;
  faults.not_ready = true;
  dos::SetDriveFaults(testing_support::kDrive, faults);
  KfFileBlock block = nullptr;
  KfOpen(block, Name("F"), false, false, false, false);
  EXPECT_EQ(KfErrorCode(), kKfCriticalError);
  EXPECT_EQ(KfErrorClass(), 2);
  EXPECT_EQ(KfDosError(), 152);
}

}  // namespace
}  // namespace kirva
