// The steps of this folder one after another, as a conversion runs them: members, an address and
// relations converted, IDs renumbered, households built, outdated relations cleared.
#include <gtest/gtest.h>

#include "convert/conversion/steps/address_converter.h"
#include "convert/conversion/steps/conversion_test_support.h"
#include "convert/conversion/steps/household_step.h"
#include "convert/conversion/steps/member_converter.h"
#include "convert/conversion/steps/outdated_relations.h"
#include "convert/conversion/steps/relation_converter.h"
#include "convert/conversion/steps/relation_types.h"
#include "convert/conversion/steps/renumbering.h"
#include "convert/conversion/version1/version1_records.h"

namespace kirva::conversion {
namespace {

using storage::Get;
using testing::Record;
namespace m = storage::member;

class ConversionStepsTest : public testing::ConversionTest {
 protected:
  // Packs a version-1 member and runs it through ConvertMember, so the test starts from what the
  // converter stores, not from hand-made version-2 records. Each person has the last name Lee and
  // household flag 1. A failed ASSERT_TRUE here leaves this helper only; the test goes on with its
  // next line.
  void Person(std::int32_t id, const std::string& first, std::uint8_t sex) {
    v1::Member member;
    member.id = id;
    member.first_name = first;
    member.last_name = "Lee";
    member.sex = sex;
    member.household_flag = 1;
    ASSERT_TRUE(ConvertMember(run(), v1::PackMember(member)));
  }
  void Relate(std::uint16_t type, std::int32_t left, std::int32_t right) {
    ASSERT_TRUE(ConvertRelation(run(), v1::PackRelation(v1::Relation{type, left, right})));
  }
};

TEST_F(ConversionStepsTest, HouseholdsAreBuiltOverTheRenumberedIds) {
  Record names{};
  storage::StartRecord(names, storage::kDefault, testing::kTestToday);
  Set(names, storage::TextField{146 + 16, 15}, "Spouse");
  ASSERT_TRUE(data_set().DsStoreDefault(names, 4));
  // Started before the first conversion, so that the ID of each record stored below is entered in
  // the table.
  StartIdTable();
  Person(3, "Ann", 2);
  Person(5, "Bob", 1);
  Person(900, "Cy", 1);
  ASSERT_TRUE(ConvertAddress(run(), v1::PackAddress(v1::Address{40, "1 Main Street", "", "Springfield", "IL", "62701", ""})));
  Relate(kMemberToAddress, 3, 40);
  Relate(2, 5, 3);
  Relate(kMemberToMember, 900, 3);

  RenumberIdsAndLinks(run());
  // Ann's 3 already lies within 1 to 3 and stays; Bob's 5 becomes 1, Cy's 900 becomes 2 and the
  // address 40 becomes 1. The relations follow: (5, 3) is now (1, 3) and (3, 40) is now (3, 1).
  EXPECT_EQ(Relations(), (std::vector<StoredRelation>{{2, 1, 3}, {kMemberToMember, 2, 3}, {kMemberToAddress, 3, 1}}));
  // As the reopened data set would: new IDs above those in use.
  data_set().counter(storage::kMember) = 2;
  ModifyMembersIntoHouseholds(run());
  ClearOutdatedRelations(run());

  Record household = Read(storage::kMember, 4);
  EXPECT_EQ(Get(household, m::kKind), m::kHousehold);
  EXPECT_EQ(Get(household, m::kText45), "Ms & Mr Ann Lee");
  EXPECT_EQ(Get(household, m::kAddressId), 1);
  // Bob and Cy have no address relation of their own, yet they end with Ann's address 1. Ann and
  // Bob, joined by the type 2 relation, share role 1; Cy gets role 2.
  for (auto [id, first, role] : {std::tuple{3, "Ann", 1}, std::tuple{1, "Bob", 1}, std::tuple{2, "Cy", 2}}) {
    Record person = Read(storage::kMember, id);
    EXPECT_EQ(Get(person, m::kFirstName), first);
    EXPECT_EQ(Get(person, m::kHouseholdId), 4) << first;
    EXPECT_EQ(Get(person, m::kAddressId), 1) << first;
    EXPECT_EQ(Get(person, m::kHouseholdRole), role) << first;
  }
  // The member and address relations are gone, their links now held in the records' household and
  // address fields; the type 2 relation stays.
  EXPECT_EQ(Relations(), (std::vector<StoredRelation>{{2, 1, 3}}));
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kirva::conversion
