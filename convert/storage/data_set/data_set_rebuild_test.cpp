/*
 * Exercises the rebuild of a keyed file straight on the engine, with no DataSet in between. The
 * usual path is to write records without any index entries, close the file, rebuild it, then
 * reopen it and compare the index walks, counts and raw bytes. The tests share one block handle,
 * which must be closed before a rebuild and is filled again by Reopen. Other tests cover repeated
 * keys, a full disk, and the combinations of data and save file that the rebuild has to refuse.
 */
#include "convert/storage/keyed_file/rebuild.h"

#include <gtest/gtest.h>

#include "convert/storage/data_set/data_set_test_support.h"
#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/data_set/record_keys.h"
#include "platform/dos/drive_faults.h"

namespace kirva::storage::testing {
namespace {

// KIRVA_2's shape: 312-byte records, key 1 the ID, key 2 member + date + ID.
class RebuildTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    KfStartup(0, false);
    ASSERT_TRUE(KfOk());
    pairs_ = {};
    pairs_[0] = 4;
    pairs_[2] = 21;
  }
  void TearDown() override {
    // A test may end with the file open or closed. CloseFile nulls the handle, so the file is not
    // closed twice, and an open one is closed while the engine still runs.
    if (block_ != nullptr) KfClose(block_);
    KfShutdown();
    DataSetTest::TearDown();
  }

  // A file with the given contributions as records but no keys, left "in use".
  void BuildRecords(const std::vector<std::pair<std::int32_t, std::int32_t>>& id_and_member) {
    KfCreate("KIRVA_2", 312, 2, pairs_);
    ASSERT_TRUE(KfOk());
    KfOpen(block_, "KIRVA_2", false, false, false, false);
    ASSERT_TRUE(KfOk());
    for (auto [id, member] : id_and_member) {
      Record r = Make(kContribution, id);
      Set(r, header::kKind, 1);
      Set(r, contribution::kMemberId, member);
      std::int32_t number = 0;
      // Only the record goes in and no key is inserted, so every index entry seen after a rebuild
      // was made by the rebuild. The buffer is longer than a slot, hence the cut to 312 bytes.
      KfInsertRecord(block_, number, std::span<const std::uint8_t>(r).first(312));
      ASSERT_TRUE(KfOk());
    }
  }
  void Delete(std::int32_t number) {
    KfRemoveRecord(block_, number);
    ASSERT_TRUE(KfOk());
  }
  void CloseFile() {
    KfClose(block_);
    block_ = nullptr;
  }
  bool Rebuild() {
    return RebuildKeyedFile("KIRVA_2", 312, 2, pairs_,
                            [](std::span<const std::uint8_t> record, int index) { return BuildFileKey(record, 2, index); });
  }
  void Reopen() {
    KfOpen(block_, "KIRVA_2", false, false, false, false);
    ASSERT_TRUE(KfOk()) << KfErrorCode();
  }
  // Collects the ID at the end of each key in index order. The loop stops at the first step that
  // fails, so the end of the index and an error look the same; comparing the full list catches a
  // walk that stopped early.
  std::vector<std::int32_t> IdsInIndex(int index) {
    std::vector<std::int32_t> ids;
    std::int32_t number = 0;
    std::string key;
    KfResetCursor(block_, index);
    for (KfStepForward(block_, index, number, key); KfOk(); KfStepForward(block_, index, number, key)) {
      ids.push_back(IdFromKey(key));
    }
    return ids;
  }

  std::array<std::uint8_t, 200> pairs_{};
  KfFileBlock block_ = nullptr;
};

TEST_F(RebuildTest, CompactsTheLiveRecordsAndIndexesThem) {
  BuildRecords({{1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}, {10, 9}});
  // Records were inserted in order into an empty file, so record number n holds ID n here.
  Delete(2);
  Delete(5);
  Delete(9);
  CloseFile();
  ASSERT_TRUE(Rebuild()) << KfErrorCode();
  EXPECT_FALSE(Exists("KIRVA_2.SAV"));
  EXPECT_FALSE(Exists("KIRVA_2.MSG"));
  std::vector<std::uint8_t> data = Bytes("KIRVA_2.DAT");
  ASSERT_GE(data.size(), 21u);
  // Ten records less three deleted leave seven, plus the header slot: 8 * 312 = 2496 bytes. The
  // gaps are closed up rather than kept as free slots.
  EXPECT_EQ(data.size(), 8u * 312);
  EXPECT_EQ(Get(data, LongField{8}), 7) << "allocated";
  EXPECT_EQ(Get(data, LongField{0}), -1) << "no free head";
  EXPECT_EQ(Get(data, LongField{4}), 0) << "free count";
  EXPECT_EQ(data[20], 0) << "closed cleanly";
  Reopen();
  EXPECT_EQ(IdsInIndex(1), (std::vector<std::int32_t>{1, 3, 4, 6, 7, 8, 10}));
  EXPECT_EQ(IdsInIndex(2).size(), 7u);
}

TEST_F(RebuildTest, ADuplicateKeyTakesTheLaterRecordOutAndDumpsIt) {
  // Index 1 keys the ID, index 2 (for this test) the member alone. Record 3 repeats ID 2 and
  // record 4 repeats member 8.
  BuildRecords({{1, 9}, {2, 8}, {2, 7}, {3, 8}});
  CloseFile();
  FileKeyBuilder by_member = [](std::span<const std::uint8_t> record, int index) {
    return index == 1 ? IdKey(Get(record, header::kId)) : IdKey(Get(record, contribution::kMemberId));
  };
  ASSERT_TRUE(RebuildKeyedFile("KIRVA_2", 312, 2, pairs_, by_member)) << KfErrorCode();
  Reopen();
  EXPECT_EQ(KfCountRecords(block_), 2);
  EXPECT_EQ(IdsInIndex(1), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(IdsInIndex(2), (std::vector<std::int32_t>{8, 9}));
  std::vector<std::uint8_t> message = Bytes("KIRVA_2.MSG");
  std::string text(message.begin(), message.end());
  std::string first = "Key " + IdKey(2) + "\r\nwith Number 1 duplicate!\r\nDump follows\r\n";
  ASSERT_EQ(text.compare(0, first.size(), first), 0);
  std::string second = "Key " + IdKey(8) + "\r\nwith Number 2 duplicate!\r\nDump follows\r\n";
  // Each entry in the message file is its heading, the 312 raw record bytes and 2 more bytes, so
  // the second heading starts right after that.
  std::size_t at = first.size() + 312 + 2;
  ASSERT_EQ(text.compare(at, second.size(), second), 0);
  EXPECT_EQ(text.size(), at + second.size() + 312 + 2);
  // The dump is the record's raw bytes: record 4 held ID 3.
  EXPECT_EQ(Get(std::span<const std::uint8_t>(message).subspan(at + second.size()), header::kId), 3);
}

TEST_F(RebuildTest, AnEmptyFileAndRecordsWithoutEntries) {
  BuildRecords({});
  CloseFile();
  ASSERT_TRUE(Rebuild());
  Reopen();
  EXPECT_EQ(KfCountRecords(block_), 0);
  EXPECT_EQ(KfCountKeys(block_, 1), 0);
  // BuildRecords overwrites the handle, so the file must be closed before it is built anew.
  CloseFile();

  // A record of kind 2 is not declared for KIRVA_2: it stays without entries.
  BuildRecords({{1, 9}});
  Record odd = Make(kContribution, 2);
  Set(odd, header::kKind, 2);
  std::int32_t number = 0;
  KfInsertRecord(block_, number, std::span<const std::uint8_t>(odd).first(312));
  CloseFile();
  ASSERT_TRUE(Rebuild());
  Reopen();
  EXPECT_EQ(KfCountRecords(block_), 2);
  EXPECT_EQ(IdsInIndex(1), std::vector<std::int32_t>{1});
}

TEST_F(RebuildTest, SaveAndDataBothPresentIsRefusedUntouched) {
  BuildRecords({{1, 9}});
  CloseFile();
  // With both files present the rebuild cannot tell which one holds the full set of records. It
  // must report the error and leave both byte for byte as they were.
  std::filesystem::copy_file(Host("KIRVA_2.DAT"), Host("KIRVA_2.SAV"));
  std::vector<std::uint8_t> before = Bytes("KIRVA_2.DAT");
  EXPECT_FALSE(Rebuild());
  EXPECT_EQ(KfErrorCode(), kKfRebuildBothFiles);
  EXPECT_EQ(Bytes("KIRVA_2.DAT"), before);
  EXPECT_EQ(Bytes("KIRVA_2.SAV"), before);
}

TEST_F(RebuildTest, ADiskThatFillsWhileCopyingKeepsTheSaveFileForTheNextTry) {
  std::vector<std::pair<std::int32_t, std::int32_t>> records;
  for (std::int32_t id = 1; id <= 200; ++id) records.emplace_back(id, id % 7);
  BuildRecords(records);
  CloseFile();
  std::vector<std::uint8_t> original = Bytes("KIRVA_2.DAT");
  // The fault is set only after the source file is complete. 200 records need about 62,700 bytes,
  // so a limit of 20,000 strikes in the middle of the copy.
  ASSERT_EQ(dos::SetDriveFaults('C', dos::DriveFaults::FullAfter(20000)), dos::kOk);
  EXPECT_FALSE(Rebuild());
  EXPECT_EQ(KfErrorCode(), kKfShortWrite);
  dos::ClearDriveFaults('C');
  EXPECT_EQ(Bytes("KIRVA_2.SAV"), original);
  EXPECT_FALSE(Exists("KIRVA_2.DAT"));
  EXPECT_FALSE(Exists("KIRVA_2.IDX"));
  // The second try finds no data file and works from the save file alone. The fault has to be
  // cleared first. Members repeat (id % 7), yet key 2 ends in the ID, so all 200 keys are
  // distinct.
  ASSERT_TRUE(Rebuild()) << KfErrorCode();
  Reopen();
  EXPECT_EQ(KfCountRecords(block_), 200);
  EXPECT_EQ(KfCountKeys(block_, 2), 200);
}

TEST_F(RebuildTest, NoDataAndNoSaveFileIsNotFound) {
  EXPECT_FALSE(Rebuild());
  EXPECT_EQ(KfErrorCode(), kKfRebuildNoSave);
  EXPECT_FALSE(Exists("KIRVA_2.DAT"));
}

}  // namespace
}  // namespace kirva::storage::testing
