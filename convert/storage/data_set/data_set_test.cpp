/*
 * Tests the data set layer on real files. Most tests store records through the layer, then check
 * the outcome twice: through its own look-ups, and through the engine's key counts or the raw
 * bytes on disk. Several close and reopen the set, because the counters and the archive flag are
 * written at close, and missing, damaged or half-rebuilt files are dealt with at open. States that
 * end the program are run as death tests in a child process, so the data set of the test itself
 * stays usable.
 */
#include "convert/storage/data_set/data_set.h"

#include <gtest/gtest.h>

#include <iostream>
#include <limits>

#include "convert/storage/data_set/data_set_test_support.h"
#include "convert/storage/keyed_file/engine_errors.h"
#include "convert/storage/data_set/record_keys.h"

namespace kirva::storage::testing {
namespace {

TEST_F(DataSetTest, NewRecordsGetTheCounterPlusOneAfterTheHighestId) {
  DataSet& ds = Open();
  for (std::int32_t id : {5, 12}) {
    Record member = Make(kMember, id);
    ASSERT_TRUE(ds.DsStore(member, kMember));
  }
  // Sets the counter below the highest stored ID, 12, so that the next open has something to
  // correct.
  ds.counter(kMember) = 10;
  Close();

  DataSet& again = Open();
  EXPECT_EQ(again.counter(kMember), 12);  // raised to the highest stored ID
  Record member = Make(kMember);
  ASSERT_TRUE(again.DsStore(member, kMember));
  // The store steps the counter from 12 to 13 and gives that value plus one, so the new ID is 14
  // and 13 is skipped. This keeps the rule that the counter is the last ID given minus one.
  EXPECT_EQ(Get(member, header::kId), 14);
  EXPECT_EQ(again.counter(kMember), 13);
  EXPECT_EQ(Get(member, header::kStamp), header::kStoredStamp);
  EXPECT_EQ(Get(member, header::kKind), 1);
  Close();

  // The counters live in Default record 1, with the data set's date and time.
  DataSet& third = Open();
  Record counters = Make(kDefault);
  ASSERT_TRUE(third.DsReadById(counters, kDefault, 1));
  EXPECT_EQ(Get(counters, system_counters::kCounter), 13);
  EXPECT_EQ(Get(counters, system_counters::kDataSetDate), kTestToday);
  // 36000 seconds since midnight is 10:00.
  EXPECT_EQ(Get(counters, system_counters::kDataSetTime), 36000);
  Record mark = Make(kDefault);
  ASSERT_TRUE(third.DsReadById(mark, kDefault, 50));
  EXPECT_EQ(Get(mark, default_50::kOpenedMark), 1);
}

TEST_F(DataSetTest, StoringAnExistingIdUpdatesInPlaceAndTouchesOnlyChangedKeys) {
  DataSet& ds = Open();
  Record gift = Make(kContribution);
  Set(gift, contribution::kMemberId, 7);
  Set(gift, contribution::kDate, 1000);
  ASSERT_TRUE(ds.DsStore(gift, kContribution));
  std::int32_t number = ds.last_record_number();
  // The flush brings the in-use flag at byte 20 back to 0, so a 1 seen later must come from the
  // stores that follow.
  KfFlush(ds.file_block(2));
  ASSERT_EQ(Bytes("KIRVA_2.DAT")[20], 0);

  // A change that leaves both keys alone only overwrites the record: the in-use flag stays 0.
  Set(gift, contribution::kTotal, 40.0);
  ASSERT_TRUE(ds.DsStore(gift, kContribution));
  EXPECT_EQ(ds.last_record_number(), number);
  EXPECT_EQ(Bytes("KIRVA_2.DAT")[20], 0);

  // A new date changes key 2 only.
  std::string old_key2 = BuildTypeKey(gift, kContribution, 2);
  Set(gift, contribution::kDate, 2000);
  ASSERT_TRUE(ds.DsStore(gift, kContribution));
  EXPECT_EQ(ds.last_record_number(), number);
  EXPECT_EQ(Bytes("KIRVA_2.DAT")[20], 1);
  std::int32_t found = 0;
  EXPECT_TRUE(ds.DsFindExact(kContribution, 2, BuildTypeKey(gift, kContribution, 2), found));
  EXPECT_EQ(found, number);
  EXPECT_FALSE(ds.DsHasKey(kContribution, 2, old_key2, number));
  // One entry in each index shows that the old key 2 was removed and not merely joined by the new
  // one.
  EXPECT_EQ(KfCountKeys(ds.file_block(2), 1), 1);
  EXPECT_EQ(KfCountKeys(ds.file_block(2), 2), 1);
  Record read = Make(kContribution);
  ASSERT_TRUE(ds.DsReadById(read, kContribution, Get(gift, header::kId)));
  EXPECT_DOUBLE_EQ(Get(read, contribution::kTotal), 40.0);
  EXPECT_EQ(Get(read, contribution::kDate), 2000);
}

// The layer keeps the slot it read last and does not read it again for the store that follows;
// every change to the file's slots makes it read again.
TEST_F(DataSetTest, TheSlotReadLastIsReadAgainAfterEveryChange) {
  DataSet& ds = Open();
  auto gift = [&](std::int32_t member_id, double total) {
    Record record = Make(kContribution);
    Set(record, contribution::kMemberId, member_id);
    Set(record, contribution::kDate, 1000);
    Set(record, contribution::kTotal, total);
    return record;
  };
  auto total_at = [&](std::int32_t number) {
    Record read{};
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and this lambda returns
    // one.
    EXPECT_TRUE(ds.DsReadAt(read, kContribution, number));
    // A read of the held slot can be answered without the engine. It must still clear the code
    // that the failed look-up before it left behind.
    EXPECT_EQ(ds.error_code(), 0);
    return Get(read, contribution::kTotal);
  };
  Record first = gift(7, 10.0);
  ASSERT_TRUE(ds.DsStore(first, kContribution));
  const std::int32_t a = ds.last_record_number();
  Record second = gift(8, 20.0);
  ASSERT_TRUE(ds.DsStore(second, kContribution));
  const std::int32_t b = ds.last_record_number();

  // Read, store in place, read: the stored bytes, also after a failed look-up in between.
  Record record{};
  ASSERT_TRUE(ds.DsReadAt(record, kContribution, a));
  Set(record, contribution::kTotal, 11.0);
  ASSERT_TRUE(ds.DsStoreAt(record, kContribution, a));
  std::int32_t none = 0;
  EXPECT_FALSE(ds.DsFindExact(kContribution, 1, IdKey(999), none));
  EXPECT_DOUBLE_EQ(total_at(a), 11.0);
  // The first read follows a store and must fetch the slot anew; the second may come from the held
  // copy. Both have to show 11.
  EXPECT_DOUBLE_EQ(total_at(a), 11.0);

  // Read, delete, store at the freed slot: a new record, added in the slot the free chain gives.
  ASSERT_TRUE(ds.DsReadAt(record, kContribution, b));
  ASSERT_TRUE(ds.DsDelete(record, kContribution, b));
  Record third = gift(9, 30.0);
  // Slot b was read just before it was deleted. A held copy that outlived the delete would make
  // the slot look live, and the store would update it instead of adding a record.
  ASSERT_TRUE(ds.DsStoreAt(third, kContribution, b));
  EXPECT_EQ(ds.last_record_number(), b);
  // Two entries: one for the record at a and one for the new record at b. The deleted record's
  // entry is gone.
  EXPECT_EQ(KfCountKeys(ds.file_block(TypeInfo(kContribution).file), 1), 2);
  EXPECT_DOUBLE_EQ(total_at(b), 30.0);

  // Read, delete, store a new record: it takes the freed slot, and reading it gives its bytes.
  ASSERT_TRUE(ds.DsReadAt(record, kContribution, b));
  ASSERT_TRUE(ds.DsDelete(record, kContribution, b));
  Record fourth = gift(10, 40.0);
  ASSERT_TRUE(ds.DsStore(fourth, kContribution));
  // Slot b is the only free one, so the new record must land there.
  EXPECT_EQ(ds.last_record_number(), b);
  EXPECT_DOUBLE_EQ(total_at(b), 40.0);
}

TEST_F(DataSetTest, AnUpdateWhoseNewKeyCollidesLeavesRecordAndKeysAsTheyWere) {
  DataSet& ds = Open();
  Record first = Make(kRelation);
  Set(first, relation::kRelationType, 100);
  Set(first, relation::kLeftId, 1);
  Set(first, relation::kRightId, 2);
  // Record number 0 asks for a new record; any other number names the slot to update.
  ASSERT_TRUE(ds.DsStoreAt(first, kRelation, 0));
  std::int32_t first_number = ds.last_record_number();
  Record second = first;
  Set(second, relation::kRightId, 3);
  ASSERT_TRUE(ds.DsStoreAt(second, kRelation, 0));
  // Turning the second into a copy of the first collides in key 1.
  Record copy = first;
  // The second relation is (100, 1, 3) and the copy is (100, 1, 2), which key 1 already holds for
  // the first. A failed store does not move last_record_number, so both old keys of the second
  // must still be found below.
  EXPECT_FALSE(ds.DsStoreAt(copy, kRelation, ds.last_record_number()));
  EXPECT_EQ(ds.error_code(), kKfKeyExists);
  // Record number 0 accepts the key whichever record it points to.
  EXPECT_TRUE(ds.DsHasKey(kRelation, 1, BuildTypeKey(second, kRelation, 1), 0));
  EXPECT_TRUE(ds.DsHasKey(kRelation, 2, BuildTypeKey(second, kRelation, 2), 0));
  EXPECT_TRUE(ds.DsHasKey(kRelation, 2, BuildTypeKey(first, kRelation, 2), 0));
  // The relation type's keys 1 and 2 are indexes 3 and 4 of the file. The engine calls take the
  // file's index number, the layer's calls the type's key number.
  EXPECT_EQ(KfCountKeys(ds.file_block(4), 3), 2);
  EXPECT_EQ(KfCountKeys(ds.file_block(4), 4), 2);
  std::int32_t found = 0;
  ASSERT_TRUE(ds.DsFindExact(kRelation, 1, BuildTypeKey(first, kRelation, 1), found));
  EXPECT_EQ(found, first_number);
  // Adding the same relation again fails in key 1 and takes the new record out again.
  Record again = first;
  EXPECT_FALSE(ds.DsStoreAt(again, kRelation, 0));
  EXPECT_EQ(ds.error_code(), kKfKeyExists);
  // The record is inserted before its keys, so the failure in key 1 has to remove it again;
  // otherwise the count would be 3.
  EXPECT_EQ(KfCountRecords(ds.file_block(4)), 2);
  EXPECT_EQ(KfCountKeys(ds.file_block(4), 4), 2);
}

TEST_F(DataSetTest, AnArchiveDataSetRefusesNewRecordsWithIdsOnly) {
  Record existing = Make(kMember, 3);
  ASSERT_TRUE(Open().DsStore(existing, kMember));
  Close();
  DataSet& ds = Open();
  ds.set_archive(true);
  Record member = Make(kMember);
  EXPECT_FALSE(ds.DsStore(member, kMember));
  EXPECT_EQ(ds.error_code(), kDsArchiveRefused);
  // The refusal comes before an ID is written into the caller's buffer, so the record can still be
  // stored as new elsewhere.
  EXPECT_EQ(Get(member, header::kId), 0);
  // The local variable named member does not hide the namespace here, because a name before :: is
  // looked up among namespaces and types only.
  Set(existing, member::kLastName, "Updated");
  EXPECT_TRUE(ds.DsStore(existing, kMember)) << "updates are not adds";
  Record relation = Make(kRelation);
  Set(relation, relation::kRelationType, 103);
  Set(relation, relation::kLeftId, 3);
  EXPECT_TRUE(ds.DsStore(relation, kRelation));
  Record posting = Make(kFundPosting);
  EXPECT_TRUE(ds.DsStore(posting, kFundPosting));
  // Postings carry no ID of their own. The add is therefore allowed in an archive, and the field
  // stays 0 after the store.
  EXPECT_EQ(Get(posting, header::kId), 0);
  Close();
  // The archive flag is kept in Default record 1.
  EXPECT_TRUE(Open().archive());
}

TEST_F(DataSetTest, ReadingARecordOfAnotherKindEndsTheProgramWithReadError) {
  DataSet& ds = Open();
  Record address = Make(kAddress);
  ASSERT_TRUE(ds.DsStore(address, kAddress));
  std::int32_t number = ds.last_record_number();
  Record into = Make(kMember);
  // 10070 is a read error of class 4: the reporter shows it and ends the program.
  SetDisplayProcedure([](const ErrorMessage& message, int error_class, std::uint16_t code) {
    std::cerr << "shown " << error_class << " " << code << " " << message.title << std::endl;
  });
  EXPECT_EXIT(ds.DsReadAt(into, kMember, number), ::testing::ExitedWithCode(0), "shown 4 10070 Read/Write error.");
  SetDisplayProcedure(nullptr);
  Record back = Make(kAddress);
  // The read that ended the program ran in the child process, so this data set is still open and
  // the record reads normally as its own type.
  EXPECT_TRUE(ds.DsReadAt(back, kAddress, number));
}

TEST_F(DataSetTest, DefaultRecordsHaveTheLengthOfTheirId) {
  DataSet& ds = Open();
  Record eleven = Make(kDefault);
  for (int i = 18; i < kRecordBufferSize; ++i) eleven[i] = 0xAB;
  ASSERT_TRUE(ds.DsStoreDefault(eleven, 11));
  Record back;
  // The filler differs from the stored 0xAB, so each byte shows whether it was copied: 332 is the
  // last byte of the record and 333 lies just past it.
  back.fill(0x11);
  ASSERT_TRUE(ds.DsReadById(back, kDefault, 11));
  EXPECT_EQ(back[332], 0xAB);
  EXPECT_EQ(back[333], 0x11) << "333 bytes are copied";

  Record nine = Make(kDefault);
  nine[40] = 0xCD;
  ASSERT_TRUE(ds.DsStoreDefault(nine, 9));
  back.fill(0x11);
  // The read succeeds although the record's length is 0, so success alone does not mean that the
  // buffer was filled.
  ASSERT_TRUE(ds.DsReadById(back, kDefault, 9));
  EXPECT_EQ(back[0], 0x11) << "nothing is copied for a length of 0";
}

TEST_F(DataSetTest, AMissingFileIsCreatedAndTheOthersStayAsTheyAre) {
  DataSet& ds = Open();
  Record gift = Make(kContribution);
  ASSERT_TRUE(ds.DsStore(gift, kContribution));
  Record posting = Make(kFundPosting);
  ASSERT_TRUE(ds.DsStore(posting, kFundPosting));
  Close();
  std::filesystem::remove(Host("KIRVA_3.DAT"));
  std::filesystem::remove(Host("KIRVA_3.IDX"));
  std::vector<std::uint8_t> second = Bytes("KIRVA_2.DAT");
  std::vector<std::uint8_t> fourth = Bytes("KIRVA_4.IDX");

  Open();
  Close();
  ASSERT_TRUE(Exists("KIRVA_3.DAT"));
  std::vector<std::uint8_t> data = Bytes("KIRVA_3.DAT");
  EXPECT_EQ(data.size(), 213u) << "only the header record";
  EXPECT_EQ(data[16], 6) << "six indexes";
  // Row 0 of the index file holds a header per index: page sizes of keys 4, 4, 4, 4, 21, 4.
  EXPECT_EQ(Bytes("KIRVA_3.IDX").size(), 5u * (62 * 4 + 564) + (62 * 21 + 564));
  EXPECT_EQ(Bytes("KIRVA_2.DAT"), second);
  EXPECT_EQ(Bytes("KIRVA_4.IDX"), fourth);
}

TEST_F(DataSetTest, WalksFollowTheKeyOrder) {
  DataSet& ds = Open();
  // The IDs are stored out of order and one is negative, so the walk shows that keys sort by
  // signed value and not by order of insertion.
  for (std::int32_t id : {300, -5, 7}) {
    Record member = Make(kMember, id);
    ASSERT_TRUE(ds.DsStore(member, kMember));
  }
  std::vector<std::int32_t> ids;
  std::string key;
  std::int32_t number = 0;
  for (bool ok = ds.DsFirst(kMember, 1, key, number); ok; ok = ds.DsNext(kMember, 1, key, number)) {
    ids.push_back(IdFromKey(key));
  }
  EXPECT_EQ(ids, (std::vector<std::int32_t>{-5, 7, 300}));
  ASSERT_TRUE(ds.DsLast(kMember, 1, key, number));
  EXPECT_EQ(IdFromKey(key), 300);
  // The key is both the search value and the result, so it must be set again before each search. 0
  // is not stored, so the search for at least 0 gives 7; the search above 7 skips the equal key
  // and gives 300.
  key = IdKey(0);
  ASSERT_TRUE(ds.DsFindAtLeast(kMember, 1, key, number));
  EXPECT_EQ(IdFromKey(key), 7);
  key = IdKey(7);
  ASSERT_TRUE(ds.DsFindAbove(kMember, 1, key, number));
  EXPECT_EQ(IdFromKey(key), 300);
}

TEST_F(DataSetTest, RelationsAreFoundFromEitherSide) {
  DataSet& ds = Open();
  for (auto [left, right] : {std::pair{10, 20}, std::pair{10, 21}, std::pair{11, 20}}) {
    Record r = Make(kRelation);
    Set(r, relation::kRelationType, 100);
    Set(r, relation::kLeftId, left);
    Set(r, relation::kRightId, right);
    ASSERT_TRUE(ds.DsStore(r, kRelation));
  }
  // The groups of member 20: key 2 starting at (100, 20).
  std::string key;
  AppendB2(key, 100);
  AppendS4(key, 20);
  // The walk overwrites key with each entry it finds, so the prefix is kept apart. It is 6 bytes
  // long: 2 for the relation type and 4 for the member.
  std::string start = key;
  std::int32_t number = 0;
  std::vector<std::int32_t> groups;
  // Key 2 holds type, right ID, left ID. From (100, 20) the walk meets left IDs 10 and 11, then
  // (100, 21, 10), whose prefix differs and ends the loop. Without the prefix test group 10 would
  // be listed again.
  for (bool ok = ds.DsFindAtLeast(kRelation, 2, key, number); ok && key.compare(0, 6, start) == 0;
       ok = ds.DsNext(kRelation, 2, key, number)) {
    groups.push_back(IdFromKey(key));
  }
  EXPECT_EQ(groups, (std::vector<std::int32_t>{10, 11}));
  std::string exact;
  AppendB2(exact, 100);
  AppendS4(exact, 10);
  AppendS4(exact, 21);
  EXPECT_TRUE(ds.DsHasKey(kRelation, 1, exact, 0));
  Record gone = Make(kRelation);
  Set(gone, relation::kRelationType, 100);
  Set(gone, relation::kLeftId, 10);
  Set(gone, relation::kRightId, 21);
  ASSERT_TRUE(ds.DsFindExact(kRelation, 1, exact, number));
  ASSERT_TRUE(ds.DsDelete(gone, kRelation, number));
  // One delete has to clear both directions: (100, 10, 21) in key 1 and (100, 21, 10) in key 2.
  EXPECT_FALSE(ds.DsHasKey(kRelation, 1, exact, 0));
  EXPECT_FALSE(ds.DsHasKey(kRelation, 2, BuildTypeKey(gone, kRelation, 2), 0));
}

TEST_F(DataSetTest, ImpossibleStatesEndTheProgramWithTheirCodes) {
  DataSet& ds = Open();
  Record member = Make(kMember, 1);
  ASSERT_TRUE(ds.DsStore(member, kMember));
  EXPECT_EXIT(ds.DsReadAt(member, kMember, 0), ::testing::ExitedWithCode(kExitReadAtZero), "");
  EXPECT_EXIT(ds.DsDelete(member, kMember, 0), ::testing::ExitedWithCode(kExitDeleteAtZero), "");
  // The highest ID is still given; one above it, from any counter up to the top, ends the run.
  ds.counter(kMember) = kHighestId - 2;
  Record last = Make(kMember);
  ASSERT_TRUE(ds.DsStore(last, kMember));
  EXPECT_EQ(Get(last, header::kId), kHighestId);
  // The largest 32-bit value is included because adding to it would overflow, which is undefined
  // for signed numbers. The limit must be checked before the counter is stepped.
  for (std::int32_t counter : {kHighestId - 1, kHighestId, std::numeric_limits<std::int32_t>::max()}) {
    ds.counter(kMember) = counter;
    Record next = Make(kMember);
    EXPECT_EXIT(ds.DsStore(next, kMember), ::testing::ExitedWithCode(kExitIdOverflow), "") << counter;
  }
}

TEST_F(DataSetTest, AFileLeftInUseIsRebuiltWhenTheDataSetOpens) {
  DataSet& ds = Open();
  for (int i = 0; i < 10; ++i) {
    Record member = Make(kMember);
    ASSERT_TRUE(ds.DsStore(member, kMember));
  }
  Record member = Make(kMember);
  std::int32_t deleted = 0;
  ASSERT_TRUE(ds.DsFindExact(kMember, 1, IdKey(5), deleted));
  ASSERT_TRUE(ds.DsReadAt(member, kMember, deleted));
  ASSERT_TRUE(ds.DsDelete(member, kMember, deleted));
  Close();
  // This has to follow the close, which leaves the flag at 0. With the index file removed as well,
  // the entries found below can only come from the rebuild.
  Poke("KIRVA_1.DAT", 20, 1);  // as a run that was cut short leaves it
  std::filesystem::remove(Host("KIRVA_1.IDX"));

  DataSet& again = Open();
  std::string key;
  std::int32_t number = 0;
  int members = 0;
  for (bool ok = again.DsFirst(kMember, 1, key, number); ok; ok = again.DsNext(kMember, 1, key, number)) ++members;
  // Ten members were stored and the one with ID 5 was deleted; the rebuild must not bring it back.
  EXPECT_EQ(members, 9);
  EXPECT_FALSE(Exists("KIRVA_1.SAV"));
  // The counter stood at 10 after ID 11 was given, and the open raises it to the highest stored
  // ID. The next member would get 13.
  EXPECT_EQ(again.counter(kMember), 11);  // IDs 2..11 were given
  Record counters = Make(kDefault);
  EXPECT_TRUE(again.DsReadById(counters, kDefault, 1));
}

TEST_F(DataSetTest, ARebuildCutShortIsTakenUpAgainFromTheSaveFile) {
  DataSet& ds = Open();
  Record gift = Make(kContribution);
  ASSERT_TRUE(ds.DsStore(gift, kContribution));
  Close();
  // Cut short right after the data file was set aside: only the .SAV holds the records.
  std::filesystem::rename(Host("KIRVA_2.DAT"), Host("KIRVA_2.SAV"));
  DataSet& again = Open();
  Record back = Make(kContribution);
  EXPECT_TRUE(again.DsReadById(back, kContribution, Get(gift, header::kId)));
  EXPECT_FALSE(Exists("KIRVA_2.SAV"));
}

TEST_F(DataSetTest, SaveAndDataFileBothPresentFailTheOpen) {
  Open();
  Close();
  // The in-use flag sends the open into a rebuild, which then meets both files.
  Poke("KIRVA_4.DAT", 20, 1);
  std::filesystem::copy_file(Host("KIRVA_4.DAT"), Host("KIRVA_4.SAV"));
  std::vector<std::uint8_t> before = Bytes("KIRVA_4.DAT");
  // The test uses its own data set because this open is expected to fail. The engine is started
  // separately, so that the failure can be pinned on DsOpen.
  DataSet ds(TestOptions());
  ASSERT_TRUE(ds.DsStart());
  EXPECT_FALSE(ds.DsOpen());
  EXPECT_EQ(ds.error_code(), kKfRebuildBothFiles);
  EXPECT_EQ(Bytes("KIRVA_4.DAT"), before);
  EXPECT_TRUE(Exists("KIRVA_4.SAV"));
  EXPECT_EQ(ds.file_block(1), nullptr) << "files opened before the failure are closed again";
}

}  // namespace
}  // namespace kirva::storage::testing
