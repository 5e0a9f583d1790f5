/*
 * Tests two steps on a small data set: the one that copies group names into meetings, and the one
 * that clears relations of outdated types. Each test stores its records, runs one step, then
 * compares what is left in the data set with the progress counter, the screen rows or the error
 * log. The cases include negative IDs, a missing group and data that gives a step nothing to do.
 */
#include "convert/conversion/steps/meeting_step.h"

#include <gtest/gtest.h>

#include "convert/conversion/steps/conversion_test_support.h"
#include "convert/conversion/steps/outdated_relations.h"
#include "convert/conversion/steps/relation_types.h"

namespace kirva::conversion {
namespace {

using storage::Get;
using storage::Set;
using testing::Record;

class MeetingStepTest : public testing::ConversionTest {
 protected:
  void Group(std::int32_t id, const std::string& name) {
    Record record = Make(storage::kGroup, id);
    Set(record, storage::group::kName, name);
    ASSERT_TRUE(data_set().DsStore(record, storage::kGroup));
  }
  // Leaves the group name unset, so a name found later comes from the step. The place is made from
  // the ID to show that the other fields survive the rewrite.
  void Meeting(std::int32_t id, std::int32_t group_id) {
    Record record = Make(storage::kMeeting, id);
    Set(record, storage::meeting::kGroupId, group_id);
    Set(record, storage::meeting::kPlace, "Hall " + std::to_string(id));
    ASSERT_TRUE(data_set().DsStore(record, storage::kMeeting));
  }
};

TEST_F(MeetingStepTest, EveryMeetingGetsItsGroupsNameCutTo25) {
  Group(1, std::string(25, 'x') + "yyyyy");
  Group(2, "Choir");
  Meeting(9, 1);
  // A negative ID is visited too, since the walk starts from the smallest 32-bit key.
  Meeting(-3, 2);
  Meeting(4, 77);  // its group is missing

  ModifyMeetings(run());

  EXPECT_EQ(Get(Read(storage::kMeeting, 9), storage::meeting::kGroupName), std::string(25, 'x'));
  EXPECT_EQ(Get(Read(storage::kMeeting, -3), storage::meeting::kGroupName), "Choir");
  EXPECT_EQ(Get(Read(storage::kMeeting, 4), storage::meeting::kGroupName), "");
  EXPECT_EQ(Get(Read(storage::kMeeting, 4), storage::meeting::kPlace), "Hall 4");
  EXPECT_EQ(Get(Read(storage::kMeeting, 4), storage::header::kStamp), storage::header::kStoredStamp);
  // One tick for each meeting, including the one without a group.
  EXPECT_EQ(progress_.counter(), 3);
  // A missing group is not logged.
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  EXPECT_EQ(ScreenRows(), (std::vector<std::string>{"Modifying Meeting data into version 2 structures. SUCCESSFUL!"}));
}

TEST_F(MeetingStepTest, NoMeetingsIsLogged) {
  Group(1, "Choir");
  ModifyMeetings(run());
  // The log gets a line, yet the step still ends as successful.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"No MEETINGS were found in the data set"}));
  EXPECT_EQ(ScreenRows(), (std::vector<std::string>{"Modifying Meeting data into version 2 structures. SUCCESSFUL!"}));
}

class OutdatedRelationsTest : public testing::ConversionTest {};

TEST_F(OutdatedRelationsTest, EveryRelationOfTheOutdatedTypesGoesAndTheOthersStay) {
  for (std::uint16_t type : kOutdatedRelationTypes) {
    ASSERT_TRUE(AddRelation(data_set(), type, 1, 2));
    ASSERT_TRUE(AddRelation(data_set(), type, 1, 3));
    // The negative first ID checks that clearing also reaches relations below 0.
    ASSERT_TRUE(AddRelation(data_set(), type, -5, 2));
  }
  for (std::uint16_t type : {1, 99, 100, 101, 104, 117}) ASSERT_TRUE(AddRelation(data_set(), type, 4, 4));

  ClearOutdatedRelations(run());

  EXPECT_EQ(Relations(), (std::vector<StoredRelation>{{1, 4, 4}, {99, 4, 4}, {100, 4, 4}, {101, 4, 4},
                                                      {104, 4, 4}, {117, 4, 4}}));
  // Three relations were stored for each listed type, so 33 fits one tick per cleared relation and
  // eleven types.
  EXPECT_EQ(progress_.counter(), 33);
  EXPECT_EQ(ScreenRows(), (std::vector<std::string>{"Clearing outdated version 1 relations. SUCCESSFUL!"}));
}

TEST_F(OutdatedRelationsTest, NoOutdatedRelationsWritesOnlyTheStep) {
  ASSERT_TRUE(AddRelation(data_set(), 2, 1, 2));
  ClearOutdatedRelations(run());
  EXPECT_EQ(Relations(), (std::vector<StoredRelation>{{2, 1, 2}}));
  // The relation that stays is not counted.
  EXPECT_EQ(progress_.counter(), 0);
  EXPECT_EQ(ScreenRows(), (std::vector<std::string>{"Clearing outdated version 1 relations. SUCCESSFUL!"}));
}

}  // namespace
}  // namespace kirva::conversion
