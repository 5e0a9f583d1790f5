/*
 * Checks the relation operations against an opened data set, the type that a stored record's
 * header names, and the table that describes relation types. The data set tests store relations or
 * records and then read them back, through single look-ups or through walks run to their end.
 * Walks go by the left or by the right ID, so the same relations can be checked from both sides.
 * The test of the type table needs no data set and stands apart from the fixture.
 */
#include "convert/conversion/steps/relations.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "convert/conversion/steps/first_relations.h"
#include "convert/conversion/steps/relation_types.h"
#include "convert/storage/data_set/data_set_test_support.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

using storage::testing::DataSetTest;

class RelationsTest : public DataSetTest {
 protected:
  void SetUp() override {
    DataSetTest::SetUp();
    Open();
  }
  storage::DataSet& data_set() { return *data_set_; }

  // Collects a whole walk of one type. The pair doubles as the cursor: the Next call goes on from
  // what the call before it left there, so it must not be changed in between.
  std::vector<RelationPair> AllOfType(std::uint16_t type, RelationKey key) {
    std::vector<RelationPair> pairs;
    RelationPair pair;
    for (bool more = FirstRelationOfType(data_set(), type, key, pair); more;
         more = NextRelationOfType(data_set(), type, key, pair)) {
      pairs.push_back(pair);
    }
    return pairs;
  }
  // The given ID is on the side the key names, and the IDs collected are those of the other side:
  // with (7, 20) and (8, 20) stored, asking for 20 by the right ID gives 7 and 8.
  std::vector<std::int32_t> AllFor(std::uint16_t type, std::int32_t id, RelationKey key) {
    std::vector<std::int32_t> others;
    std::int32_t other = 0;
    for (bool more = FirstRelationFor(data_set(), type, id, key, other); more;
         more = NextRelationFor(data_set(), type, id, key, other)) {
      others.push_back(other);
    }
    return others;
  }
};

// Whatever byte 7 of the buffer held, a stored record's header names the type it was stored as:
// a relation added from zeros, a posting added from zeros, records added and updated by ID or
// at a record number.
TEST_F(RelationsTest, EveryStoredRecordsHeaderNamesItsType) {
  struct Case {
    const char* what;
    int type;
    std::uint8_t type_byte;  // byte 7 of the buffer handed to the store
    bool at_record_number;
    bool update;
  };
  const Case cases[] = {
      {"posting from zeros, at 0", storage::kFundPosting, 0, true, false},
      {"member added by ID", storage::kMember, 0, false, false},
      {"note added by ID with another type's code", storage::kNote, storage::kMember, false, false},
      {"fund updated at its record number", storage::kFund, 99, true, true},
      {"meeting updated by ID", storage::kMeeting, 0, false, true},
  };
  std::int32_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> record(storage::kRecordBufferSize, 0);
    // The record takes the present value and id moves on, which is why the update branch writes id
    // - 1: both stores must carry the same ID.
    storage::Set(record, storage::header::kId, id++);
    if (c.update) {
      storage::StartRecord(record, c.type, 0);
      storage::Set(record, storage::header::kId, id - 1);
      ASSERT_TRUE(data_set().DsStore(record, c.type));
    }
    // Taken before the second store, which may change last_record_number. Without an update it
    // stays 0, the number under which the posting case adds its record.
    std::int32_t record_number = c.update ? data_set().last_record_number() : 0;
    // Set last, so that a wrong byte such as the fund's 99 reaches the store call and the right
    // one read back can only come from the store.
    storage::Set(record, storage::header::kType, c.type_byte);
    ASSERT_TRUE(c.at_record_number ? data_set().DsStoreAt(record, c.type, record_number)
                                   : data_set().DsStore(record, c.type));
    if (c.update) {
      EXPECT_EQ(data_set().last_record_number(), record_number);
    }
    // Filled with 0xEE because kMember is 0: a zeroed buffer that the read left untouched would
    // pass for a member.
    std::vector<std::uint8_t> stored(storage::kRecordBufferSize, 0xEE);
    ASSERT_TRUE(data_set().DsReadAt(stored, c.type, data_set().last_record_number()));
    EXPECT_EQ(storage::Get(stored, storage::header::kType), c.type);
  }
  // A relation of the relation operations: a zero-filled buffer with its three fields.
  ASSERT_TRUE(AddRelation(data_set(), 103, 5, 7));
  std::vector<std::uint8_t> stored(storage::kRecordBufferSize, 0xEE);
  ASSERT_TRUE(data_set().DsReadAt(stored, storage::kRelation, data_set().last_record_number()));
  EXPECT_EQ(storage::Get(stored, storage::header::kType), storage::kRelation);
}

TEST_F(RelationsTest, AddExistsRemove) {
  EXPECT_FALSE(RelationExists(data_set(), 103, 5, 7));
  EXPECT_TRUE(AddRelation(data_set(), 103, 5, 7));
  EXPECT_TRUE(RelationExists(data_set(), 103, 5, 7));
  // The two sides are not interchangeable, and the type is part of what identifies a relation.
  EXPECT_FALSE(RelationExists(data_set(), 103, 7, 5));
  EXPECT_FALSE(RelationExists(data_set(), 102, 5, 7));
  // Adding it again is fine and leaves one relation.
  EXPECT_TRUE(AddRelation(data_set(), 103, 5, 7));
  // Counted by a walk, because RelationExists would answer the same for one relation as for two.
  EXPECT_EQ(AllOfType(103, RelationKey::kByLeft).size(), 1u);

  EXPECT_TRUE(RemoveRelation(data_set(), 103, 5, 7));
  EXPECT_FALSE(RelationExists(data_set(), 103, 5, 7));
  // Walked by the other key than the count above, so that a removal which left the right-hand key
  // behind would show.
  EXPECT_TRUE(AllOfType(103, RelationKey::kByRight).empty());
  // Removing what is not there succeeds.
  EXPECT_TRUE(RemoveRelation(data_set(), 103, 5, 7));
}

TEST_F(RelationsTest, WalksOfATypeStayInTheTypeInKeyOrder) {
  AddRelation(data_set(), 101, 1, 1);
  AddRelation(data_set(), 102, 9, 2);
  AddRelation(data_set(), 102, -4, 3);
  AddRelation(data_set(), 102, 9, 1);
  // Types 101 and 103 are the neighbours of 102 on either side: a walk that began too early or ran
  // too far would bring in (1, 1) or (0, 0).
  AddRelation(data_set(), 103, 0, 0);
  EXPECT_EQ(AllOfType(102, RelationKey::kByLeft),
            (std::vector<RelationPair>{{-4, 3}, {9, 1}, {9, 2}}));
  // The key's side comes first in the pair, so the relation (9, 1) appears here as {1, 9}. The
  // walk by the left ID shows that IDs sort as signed numbers, -4 before 9.
  EXPECT_EQ(AllOfType(102, RelationKey::kByRight),
            (std::vector<RelationPair>{{1, 9}, {2, 9}, {3, -4}}));
  EXPECT_TRUE(AllOfType(104, RelationKey::kByLeft).empty());
}

TEST_F(RelationsTest, WalksForAnIdGiveTheOtherIds) {
  // Two members of one household: consecutive right IDs and the same left ID.
  AddRelation(data_set(), 102, 7, 20);
  AddRelation(data_set(), 102, 7, 21);
  AddRelation(data_set(), 102, 8, 20);
  AddRelation(data_set(), 102, 6, 99);
  AddRelation(data_set(), 103, 7, 50);
  EXPECT_EQ(AllFor(102, 7, RelationKey::kByLeft), (std::vector<std::int32_t>{20, 21}));
  EXPECT_EQ(AllFor(102, 20, RelationKey::kByRight), (std::vector<std::int32_t>{7, 8}));
  EXPECT_EQ(AllFor(102, 50, RelationKey::kByRight), (std::vector<std::int32_t>{}));
  EXPECT_EQ(AllFor(103, 7, RelationKey::kByLeft), (std::vector<std::int32_t>{50}));
  // 5 is below the left IDs of type 102, so a look-up that settled for the next higher key would
  // answer with the 99 that belongs to ID 6.
  EXPECT_EQ(AllFor(102, 5, RelationKey::kByLeft), (std::vector<std::int32_t>{}));
}

// The first relations read once answer as the look-up in the data set does, for IDs with one or
// several relations of the type, IDs with relations of other types only, and IDs with none.
TEST_F(RelationsTest, FirstRelationsReadOnceAnswerAsTheLookUp) {
  const std::uint16_t type = kDepositToContribution;
  const std::uint16_t other_type = kMemberToAddress;
  for (auto [left, right] : std::vector<std::pair<std::int32_t, std::int32_t>>{
           {5, 100}, {3, 100}, {9, 100}, {4, 101}, {7, 250}, {2, 251}, {8, 251}, {1, 7}}) {
    ASSERT_TRUE(AddRelation(data_set(), type, left, right));
  }
  // In this test 102 is a right ID and 6 a left ID of the other type only, so neither may be found
  // for the type asked about.
  ASSERT_TRUE(AddRelation(data_set(), other_type, 1, 102));
  ASSERT_TRUE(AddRelation(data_set(), other_type, 6, 100));
  for (RelationKey key : {RelationKey::kByRight, RelationKey::kByLeft}) {
    // Built after the last AddRelation, since it reads the relations once and is then compared
    // with look-ups in the data set.
    const FirstRelations firsts(data_set(), type, key);
    for (std::int32_t id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 101, 102, 250, 251, 252}) {
      std::int32_t expected = -1, got = -1;
      bool found = FirstRelationFor(data_set(), type, id, key, expected);
      EXPECT_EQ(firsts.For(id, got), found) << id;
      if (found) {
        EXPECT_EQ(got, expected) << id;
      }
    }
  }
}

TEST(RelationTypesTest, NamesAndRecordTypes) {
  struct Case {
    std::uint16_t code;
    std::string_view name;
    int left;
    int right;
  };
  // Left and right are record types: 112 joins a deposit (5) to a contribution (4). The 14 of
  // Exported Deposit is outside the types 0 to 9 that get new IDs, so the renumbering leaves that
  // right-hand value alone.
  const Case cases[] = {
      {1, "Member to Member", 0, 0},          {6, "Member to Member", 0, 0},
      {10, "Member to Member", 0, 0},         {99, "Group to Group", 3, 3},
      {100, "Group to Member", 3, 0},         {104, "Group to Member", 3, 0},
      {102, "Member to Member", 0, 0},        {103, "Member to Address", 0, 1},
      {111, "Deposited Contribution", 4, 0},  {112, "Deposit to Contribution", 5, 4},
      {113, "Fund to Deposit", 9, 5},         {115, "Fund to Pledge", 9, 6},
      {116, "Exported Deposit", 5, 14},
  };
  for (const Case& c : cases) {
    auto info = FindRelationType(c.code);
    ASSERT_TRUE(info.has_value()) << c.code;
    EXPECT_EQ(info->name, c.name) << c.code;
    EXPECT_EQ(info->left_type, c.left) << c.code;
    EXPECT_EQ(info->right_type, c.right) << c.code;
  }
  // Codes beside known ones, such as 11 after 10 and 98 before 99, and one too large for a byte.
  // The renumbering keeps a relation untouched when its type is not found here.
  for (std::uint16_t code : {0, 11, 98, 105, 110, 114, 117, 121, 300}) {
    EXPECT_FALSE(FindRelationType(code).has_value()) << code;
  }
}

}  // namespace
}  // namespace kirva::conversion
