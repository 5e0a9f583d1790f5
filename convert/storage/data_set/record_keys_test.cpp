/*
 * Pins key bytes and record tables to literal values, since both belong to the data-set format.
 * Make builds a record with a valid header, a test sets the key fields, and the result is compared
 * with plain bytes or with IdKey, whose own encoding the first test fixes. The last two tests also
 * walk the type table, so a type added there is checked without a new case.
 */
#include "convert/storage/data_set/record_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "convert/storage/data_set/record_layouts.h"
#include "convert/storage/data_set/record_types.h"

namespace kirva::storage {
namespace {

using Record = std::array<std::uint8_t, kRecordBufferSize>;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// StartRecord leaves the kind byte 0, but BuildFileKey picks the type by it, so it is set here
// from the type table.
Record Make(int type, std::int32_t id) {
  Record record{};
  StartRecord(record, type, 0);
  Set(record, header::kId, id);
  Set(record, header::kKind, static_cast<std::uint8_t>(TypeInfo(type).kind));
  return record;
}

TEST(RecordKeys, S4AndB2Encodings) {
  struct Case { std::int32_t value; std::string bytes; };
  // The cases cross the sign: INT32_MIN gives four zero bytes, the lowest possible key, and -1
  // ends just under the 80 00 00 00 of 0.
  for (const Case& c : std::vector<Case>{{1, Bytes({0x80, 0, 0, 1})},
                                         {-1, Bytes({0x7F, 0xFF, 0xFF, 0xFF})},
                                         {300, Bytes({0x80, 0, 0x01, 0x2C})},
                                         {0, Bytes({0x80, 0, 0, 0})},
                                         {INT32_MIN, Bytes({0, 0, 0, 0})}}) {
    EXPECT_EQ(IdKey(c.value), c.bytes) << c.value;
    EXPECT_EQ(IdFromKey(c.bytes), c.value) << c.value;
    EXPECT_EQ(IdFromKey("abcdefgh" + c.bytes), c.value) << "the last four bytes count";
  }
  std::string b2;
  AppendB2(b2, 0x1234);
  EXPECT_EQ(b2, Bytes({0x12, 0x34}));
  EXPECT_EQ(IdFromKey("abc"), 0);
}

TEST(RecordKeys, MemberIdsSortInNumericOrder) {
  std::vector<std::int32_t> ids = {300, 7, -5, 0};
  std::vector<std::string> keys;
  for (std::int32_t id : ids) keys.push_back(BuildTypeKey(Make(kMember, id), kMember, 1));
  // Compares bytes as unsigned, the order the keys are made for. With signed bytes the 80 that
  // starts 0, 7 and 300 would count as -128 and sort before the 7F that starts -5.
  std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return static_cast<std::uint8_t>(x) < static_cast<std::uint8_t>(y); });
  });
  std::vector<std::int32_t> sorted;
  for (const std::string& key : keys) sorted.push_back(IdFromKey(key));
  EXPECT_EQ(sorted, (std::vector<std::int32_t>{-5, 0, 7, 300}));
}

TEST(RecordKeys, ContributionKey2IsMemberDateId) {
  Record record = Make(kContribution, 9);
  Set(record, contribution::kMemberId, 42);
  Set(record, contribution::kDate, 143706);
  std::string expected = IdKey(42) + IdKey(143706) + IdKey(9);
  EXPECT_EQ(BuildTypeKey(record, kContribution, 2), expected);
  EXPECT_EQ(BuildTypeKey(record, kContribution, 1), IdKey(9));
  // The record ID comes last, so IdFromKey recovers it from the 12-byte key 2 as well as from key
  // 1.
  EXPECT_EQ(IdFromKey(BuildTypeKey(record, kContribution, 2)), 9);
}

TEST(RecordKeys, RelationKeysHoldBothSides) {
  Record record = Make(kRelation, 0);
  Set(record, relation::kRelationType, 0x0102);
  Set(record, relation::kLeftId, 11);
  Set(record, relation::kRightId, -3);
  std::string key1 = BuildTypeKey(record, kRelation, 1);
  std::string key2 = BuildTypeKey(record, kRelation, 2);
  EXPECT_EQ(key1, Bytes({1, 2}) + IdKey(11) + IdKey(-3));
  EXPECT_EQ(key2, Bytes({1, 2}) + IdKey(-3) + IdKey(11));
  // Two bytes of relation type and two longs of four bytes each.
  EXPECT_EQ(key1.size(), 10u);
}

TEST(RecordKeys, FundPostingKeyEndsWithItsPeriodStart) {
  Record record = Make(kFundPosting, 0);
  Set(record, fund_posting::kMemberId, 5);
  Set(record, fund_posting::kFundId, 6);
  Set(record, fund_posting::kPeriodStart, 150000);
  std::string key = BuildTypeKey(record, kFundPosting, 1);
  EXPECT_EQ(key, IdKey(5) + IdKey(6) + IdKey(150000));
  // This key carries no record ID, so what IdFromKey returns here is a date.
  EXPECT_EQ(IdFromKey(key), 150000);
}

TEST(RecordKeys, TypesWithoutAKeyBuildEmpty) {
  // kUnnamed11 has its own empty case in the key-1 switch, while kUnnamed14 falls to the default
  // branch and is keyed by its ID.
  EXPECT_EQ(BuildTypeKey(Make(kUnnamed11, 5), kUnnamed11, 1), "");
  EXPECT_EQ(BuildTypeKey(Make(kUnnamed14, 5), kUnnamed14, 1), IdKey(5));
  EXPECT_EQ(BuildTypeKey(Make(kMember, 5), kMember, 2), "");
  EXPECT_EQ(BuildTypeKey(Make(kMember, 5), kMember, 3), "");
}

TEST(RecordKeys, FileKeyFollowsTheKindByte) {
  struct Case { int type; int index; int key_number; };
  // Every (type, key) of the data set, found again through its file and engine index number.
  for (int type = 0; type < kRecordTypeCount; ++type) {
    const RecordTypeInfo& info = TypeInfo(type);
    for (int k = 0; k < info.key_count; ++k) {
      Record record = Make(type, 77);
      Set(record, contribution::kMemberId, 3);
      // This long starts at byte 21, the top byte of the member ID at 18, which then reads
      // 0x04000003. Both keys come from the same record, so they still agree.
      Set(record, relation::kLeftId, 4);
      std::string expected = BuildTypeKey(record, type, k + 1);
      EXPECT_EQ(BuildFileKey(record, info.file, info.keys[k].index_number), expected) << info.name;
      EXPECT_LE(expected.size(), static_cast<std::size_t>(info.keys[k].key_length)) << info.name;
    }
  }
  // An index that belongs to another kind of the file gives nothing.
  Record member = Make(kMember, 1);
  EXPECT_EQ(BuildFileKey(member, 1, 2), "");
  // KIRVA_2 declares only its first kind: a record of kind 2 gets no entries.
  Record odd = Make(kContribution, 5);
  Set(odd, header::kKind, 2);
  EXPECT_EQ(BuildFileKey(odd, 2, 1), "");
  EXPECT_EQ(BuildFileKey(odd, 2, 2), "");
}

TEST(RecordTypes, DefaultLengthsByIdAndTheFileTables) {
  struct Case { std::int32_t id; int length; };
  // ID 65537 gets the length of ID 1, but 65547 gets 0 where 11 gets 333, so that length does not
  // carry over.
  for (const Case& c : std::vector<Case>{{1, 97}, {2, 257}, {8, 275}, {9, 0}, {10, 51}, {11, 333}, {20, 333},
                                         {21, 0}, {50, 441}, {100, 152}, {0, 0}, {65536 + 1, 97},
                                         {65536 + 11, 0}}) {
    EXPECT_EQ(DefaultRecordLength(c.id), c.length) << c.id;
  }
  // A Default record takes its length from the ID; a Member with the same ID 11 has its type's 553
  // bytes.
  EXPECT_EQ(RecordLength(kDefault, 11), 333);
  EXPECT_EQ(RecordLength(kMember, 11), 553);
  // Every type fits its file's slot and its keys sit on the file's indexes with their lengths.
  for (int type = 0; type < kRecordTypeCount; ++type) {
    const RecordTypeInfo& info = TypeInfo(type);
    const DataSetFileInfo& file = FileInfo(info.file);
    EXPECT_LE(info.length, file.record_length) << type;
    for (int k = 0; k < info.key_count; ++k) {
      // index_number counts from 1, key_lengths from 0.
      EXPECT_EQ(file.key_lengths[info.keys[k].index_number - 1], info.keys[k].key_length) << type;
    }
  }
  EXPECT_EQ(TypeByName("fund posting"), kFundPosting);
  EXPECT_EQ(TypeByName("Nothing"), std::nullopt);
}

}  // namespace
}  // namespace kirva::storage
