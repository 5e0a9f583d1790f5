/*
 * Tests the household step against a data set filled by the fixture's helpers. A test stores
 * people, addresses and relations, calls Run, and then compares the household records, each
 * person's placement, the error log and the screen. Everything has to be stored before Run, which
 * carries out the whole step once. The cases cover spouses at the same and at other addresses,
 * missing records, a refused store, the tax option and records with negative IDs.
 */
#include "convert/conversion/steps/household_step.h"

#include <gtest/gtest.h>

#include <map>

#include "convert/conversion/steps/conversion_test_support.h"
#include "convert/conversion/steps/relation_types.h"
#include "convert/storage/data_set/record_keys.h"

namespace kirva::conversion {
namespace {

using storage::Get;
using storage::Nth;
using storage::Set;
using testing::Record;
namespace m = storage::member;

constexpr std::uint16_t kSpouse = 2;  // "Spouse" is the second relationship name below
constexpr std::int32_t kHome = 10;
constexpr std::int32_t kElsewhere = 11;

// The helpers write records directly, so a test can leave out a head, spouse or address that a
// relation names.
class HouseholdStepTest : public testing::ConversionTest {
 protected:
  void SetUp() override {
    ConversionTest::SetUp();
    // Two names read "SPOUSE" in upper case, so code 2 proves both that case is ignored and that
    // the first match wins.
    RelationshipNames({"Parent", "sPoUsE", "Spouse"});
  }

  // As after the data set's reopening: new members get IDs above those in use.
  void Run() {
    data_set().counter(storage::kMember) = 100;
    ModifyMembersIntoHouseholds(run());
  }

  // Stores Default record 4 anew, so a test can replace the names given in SetUp.
  void RelationshipNames(const std::vector<std::string>& names) {
    Record names_record{};
    storage::StartRecord(names_record, storage::kDefault, testing::kTestToday);
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Offset, length and stride repeat the constants private to the step; the two must stay the
      // same or the step would not find the names.
      Set(names_record, Nth(storage::TextField{146, 15}, static_cast<int>(i), 16), names[i]);
    }
    // A failed ASSERT in a helper ends the helper only; the test that called it goes on and is
    // reported as failed.
    ASSERT_TRUE(data_set().DsStoreDefault(names_record, 4));
  }
  // Stores the option where the step reads it, at byte 91 of Default record 6. Tests that do not
  // call this expect normalised tax identifications.
  void TaxOption(std::uint8_t option) {
    Record options{};
    storage::StartRecord(options, storage::kDefault, testing::kTestToday);
    Set(options, storage::ByteField{91}, option);
    ASSERT_TRUE(data_set().DsStoreDefault(options, 6));
  }
  // Telephone and list code are made from the ID, so a household that shows "555-1" and 1 took
  // them from member 1.
  void Person(std::int32_t id, const std::string& first, const std::string& last, std::uint8_t sex,
              const std::string& title = "", const std::string& tax_id = "") {
    Record record = Make(storage::kMember, id);
    Set(record, m::kFirstName, first);
    Set(record, m::kLastName, last);
    Set(record, m::kHouseholdName, last);
    Set(record, m::kSex, sex);
    Set(record, m::kTitle, title);
    Set(record, m::kTaxId, tax_id);
    Set(record, m::kTelephone, "555-" + std::to_string(id));
    Set(record, m::kFirstListCode, static_cast<std::uint8_t>(id));
    // People start with the other role, so a kHeadOrSpouse found later must have been written by
    // the step.
    Set(record, m::kHouseholdRole, kOtherMember);
    ASSERT_TRUE(data_set().DsStore(record, storage::kMember));
  }
  void Address(std::int32_t id, const std::string& line1, const std::string& city) {
    Record record = Make(storage::kAddress, id);
    Set(record, storage::address::kLine1, line1);
    Set(record, storage::address::kCity, city);
    ASSERT_TRUE(data_set().DsStore(record, storage::kAddress));
  }
  // The side matters: for an address relation the member is on the left and the address on the
  // right; for a member relation the head is on the right.
  void Relate(std::uint16_t type, std::int32_t left, std::int32_t right) {
    ASSERT_TRUE(AddRelation(data_set(), type, left, right));
  }

  // The household records in ID order.
  std::vector<Record> Households() {
    std::vector<Record> households;
    std::string key;
    std::int32_t record_number = 0;
    // Walks index 1, whose keys are the IDs. People and households share the member type, so the
    // kind has to sort them out.
    for (bool more = data_set().DsFirst(storage::kMember, 1, key, record_number); more;
         more = data_set().DsNext(storage::kMember, 1, key, record_number)) {
      Record record = Read(storage::kMember, storage::IdFromKey(key));
      if (Get(record, m::kKind) == m::kHousehold) households.push_back(record);
    }
    return households;
  }

  // Counts the entries of index 1, households included when the type is kMember; used to show that
  // an update added no record.
  std::int32_t CountOf(int type) {
    std::int32_t count = 0;
    std::string key;
    std::int32_t record_number = 0;
    for (bool more = data_set().DsFirst(type, 1, key, record_number); more;
         more = data_set().DsNext(type, 1, key, record_number)) {
      ++count;
    }
    return count;
  }

  // The four fields that AddToHousehold sets for a household, compared as one value. The role is
  // an int because a std::uint8_t would be printed as a character.
  struct Placement {
    std::int32_t address_id;
    std::int32_t household_id;
    std::string household_name;
    int role;
    friend bool operator==(const Placement&, const Placement&) = default;
    // Lets a failed EXPECT_EQ print the fields readably.
    friend std::ostream& operator<<(std::ostream& out, const Placement& p) {
      return out << "{" << p.address_id << ", " << p.household_id << ", " << p.household_name << ", " << p.role << "}";
    }
  };
  Placement PlaceOf(std::int32_t id) {
    Record record = Read(storage::kMember, id);
    return {Get(record, m::kAddressId), Get(record, m::kHouseholdId), Get(record, m::kHouseholdName),
            Get(record, m::kHouseholdRole)};
  }
};

TEST_F(HouseholdStepTest, HeadSpouseAndChildrenAtOneAddress) {
  Address(kHome, "1 Main Street", "Springfield");
  Person(1, "Ann", "Lee", 2, "", " 123456789 ");
  Person(2, "Bob", "Lee", 1);
  Person(3, "Cy", "Lee", 1, "", "12345");
  // The head is on the right here, so the first of the two spouse searches finds Bob.
  Relate(kSpouse, 2, 1);
  Relate(kMemberToAddress, 1, kHome);
  Relate(kMemberToMember, 3, 1);

  Run();

  std::vector<Record> households = Households();
  ASSERT_EQ(households.size(), 1u);
  const Record& household = households[0];
  const std::int32_t household_id = Get(household, storage::header::kId);
  // Both titles come first, the head's before the spouse's, followed by the head's name.
  EXPECT_EQ(Get(household, m::kText45), "Ms & Mr Ann Lee");
  EXPECT_EQ(Get(household, m::kHouseholdName), "Lee");
  // Telephone and list code are those of Ann, the head, and not of Bob or Cy.
  EXPECT_EQ(Get(household, m::kTelephone), "555-1");
  EXPECT_EQ(Get(household, m::kFirstListCode), 1);
  EXPECT_EQ(Get(household, m::kEnvelope), "");
  EXPECT_EQ(Get(household, m::kAddressId), kHome);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Get(household, Nth(m::kUserDate, i, 4)), -1);
    EXPECT_EQ(Get(household, Nth(m::kFurtherDate, i, 4)), -1);
  }
  // All three share one household; only Cy, who comes in through the member relation, has the
  // other role.
  EXPECT_EQ(PlaceOf(1), (Placement{kHome, household_id, "Lee", kHeadOrSpouse}));
  EXPECT_EQ(PlaceOf(2), (Placement{kHome, household_id, "Lee", kHeadOrSpouse}));
  EXPECT_EQ(PlaceOf(3), (Placement{kHome, household_id, "Lee", kOtherMember}));
  // The blanks around the stored number are gone and the dashes put in.
  EXPECT_EQ(Get(Read(storage::kMember, 1), m::kTaxId), "123-45-6789");
  EXPECT_EQ(Get(Read(storage::kMember, 3), m::kTaxId), "123-45-");
  // The address is written back in the version-2 form.
  EXPECT_EQ(Get(Read(storage::kAddress, kHome), storage::header::kStamp), storage::header::kStoredStamp);
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  EXPECT_EQ(ScreenRows(), (std::vector<std::string>{"Modifying Members into version 2 structures. SUCCESSFUL!"}));
}

// Both spouses have a relation to the address, so each is head once and spouse once.
TEST_F(HouseholdStepTest, TwoMembersAtOneAddressEachMakeAHousehold) {
  Address(kHome, "1 Main Street", "Springfield");
  Person(1, "Ann", "Lee", 2);
  Person(2, "Bob", "Lee", 1, "Dr");
  // Ann is on the left, so her spouse is found by the second search and Bob's by the first.
  Relate(kSpouse, 1, 2);
  Relate(kMemberToAddress, 1, kHome);
  Relate(kMemberToAddress, 2, kHome);

  Run();

  std::vector<Record> households = Households();
  ASSERT_EQ(households.size(), 2u);
  // Relations are walked by address and then member, so Ann's household comes before Bob's. Bob's
  // own title stands in place of "Mr".
  EXPECT_EQ(Get(households[0], m::kText45), "Ms & Dr Ann Lee");
  EXPECT_EQ(Get(households[1], m::kText45), "Dr & Mrs Bob Lee");
  // The later household is the one both end in.
  const std::int32_t second = Get(households[1], storage::header::kId);
  // Building the second household places Ann again as Bob's spouse and so replaces her first
  // household ID.
  EXPECT_EQ(PlaceOf(1).household_id, second);
  EXPECT_EQ(PlaceOf(2).household_id, second);
}

// The spouse relation is there, but each one's first address relation names another address, so
// both are greeted alone.
TEST_F(HouseholdStepTest, ASpouseAtAnotherAddressIsNotPartOfTheHousehold) {
  Address(kHome, "1 Main Street", "Springfield");
  Address(kElsewhere, "9 Side Road", "Shelbyville");
  Person(1, "Ann", "Lee", 2);
  Person(2, "Bob", "Lee", 1);
  Relate(kSpouse, 1, 2);
  Relate(kMemberToAddress, 1, kHome);
  Relate(kMemberToAddress, 2, kElsewhere);

  Run();

  std::vector<Record> households = Households();
  ASSERT_EQ(households.size(), 2u);
  EXPECT_EQ(Get(households[0], m::kText45), "Ms Ann Lee");
  EXPECT_EQ(Get(households[1], m::kText45), "Mr Bob Lee");
  // Each person keeps the household they head; being the other's spouse does not move them.
  EXPECT_EQ(PlaceOf(1), (Placement{kHome, Get(households[0], storage::header::kId), "Lee", kHeadOrSpouse}));
  EXPECT_EQ(PlaceOf(2), (Placement{kElsewhere, Get(households[1], storage::header::kId), "Lee", kHeadOrSpouse}));
}

TEST_F(HouseholdStepTest, WithoutASpouseNameNobodyHasASpouse) {
  // "Spouses" only begins with the word, and the whole name has to match.
  RelationshipNames({"Parent", "Spouses", "Child"});
  Address(kHome, "1 Main Street", "Springfield");
  Person(1, "Ann", "Lee", 2);
  Person(2, "Bob", "Lee", 1);
  Relate(kSpouse, 2, 1);
  Relate(kMemberToAddress, 1, kHome);

  Run();

  EXPECT_EQ(SpouseRelationType(data_set()), 0);
  ASSERT_EQ(Households().size(), 1u);
  EXPECT_EQ(Get(Households()[0], m::kText45), "Ms Ann Lee");
  // Bob has no address relation of his own and is not recognised as a spouse, so he is never
  // written and keeps the household ID 0.
  EXPECT_EQ(PlaceOf(2).household_id, 0);
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
}

TEST_F(HouseholdStepTest, SpouseTypeIsTheFirstNameReadingSpouse) {
  EXPECT_EQ(SpouseRelationType(data_set()), 2);
  // The match is the tenth and last name looked at: index 9 gives code 10.
  RelationshipNames({"", "", "", "", "", "", "", "", "", "SPOUSE"});
  EXPECT_EQ(SpouseRelationType(data_set()), 10);
}

// One household lacks its head and the other its address and spouse. Address 10 is walked before
// 77, which sets the order of the log.
TEST_F(HouseholdStepTest, MissingRecordsAreLoggedAndTheHouseholdStillAdded) {
  Address(kHome, "1 Main Street", "Springfield");
  Person(1, "Ann", "Lee", 2);
  Person(5, "Dee", "Moe", 2);
  Relate(kMemberToAddress, 99, kHome);   // the head is missing
  Relate(kMemberToMember, 5, 99);        // a member of its household
  Relate(kMemberToMember, 6, 99);        // a member that is missing
  Relate(kMemberToAddress, 1, 77);       // the address is missing
  Relate(kSpouse, 1, 50);                // the spouse is missing

  Run();

  // Head 99 is logged first. Member 5 is then placed and gives the unknown-household line; member
  // 6 is not found and gives the empty line before its own. The last two lines belong to Ann's
  // household.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "Head of HouseHold for Address1 Main Street Springfield was not found!",
                            "A Household record was added for an unknown household structure.",
                            "",
                            "A Household record was added for an unknown household structure.",
                            "Address for Ann Lee was not found!",
                            "Spouse for Ann Lee was not found!",
                        }));
  std::vector<Record> households = Households();
  ASSERT_EQ(households.size(), 2u);
  EXPECT_EQ(Get(households[0], m::kText45), "");
  EXPECT_EQ(Get(households[0], m::kHouseholdName), "");
  // Neither head nor spouse: only the kind and the dates; its members still get the address.
  EXPECT_EQ(Get(households[0], m::kAddressId), 0);
  // Dee's address comes from the address record, which was found, and not from the household
  // record, which has none.
  EXPECT_EQ(PlaceOf(5), (Placement{kHome, Get(households[0], storage::header::kId), "", kOtherMember}));
  EXPECT_EQ(Get(households[1], m::kText45), "Ms Ann Lee");
  // The household keeps the 77 of the relation although no such address was read, while Ann gets 0
  // from the empty address buffer below.
  EXPECT_EQ(Get(households[1], m::kAddressId), 77);
  EXPECT_EQ(PlaceOf(1), (Placement{0, Get(households[1], storage::header::kId), "Lee", kHeadOrSpouse}));
}

// The spouse is looked up by the head's ID, so the relation (2, 99) leads to Bob although member
// 99 has no record.
TEST_F(HouseholdStepTest, AHeadMissingButItsSpouseFoundGivesTheSpousesSalutation) {
  Address(kHome, "1 Main Street", "Springfield");
  Person(2, "Bob", "Lee", 1);
  Relate(kSpouse, 2, 99);
  Relate(kMemberToAddress, 99, kHome);

  Run();

  ASSERT_EQ(Households().size(), 1u);
  const Record household = Households()[0];
  EXPECT_EQ(Get(household, m::kText45), "Mr Bob Lee");
  // Name and telephone are taken from the head only, so they stay empty even though the spouse is
  // known.
  EXPECT_EQ(Get(household, m::kHouseholdName), "");
  EXPECT_EQ(Get(household, m::kTelephone), "");
  EXPECT_EQ(Get(household, m::kAddressId), kHome);
  // Bob was stored with the household name "Lee"; the empty name of the household replaces it.
  EXPECT_EQ(PlaceOf(2), (Placement{kHome, Get(household, storage::header::kId), "", kHeadOrSpouse}));
}

TEST_F(HouseholdStepTest, TheTaxOptionKeepsTaxIdentificationsAsTheyAre) {
  TaxOption(1);
  Address(kHome, "1 Main Street", "Springfield");
  Person(1, "Ann", "Lee", 2, "", " 123456789 ");
  Relate(kMemberToAddress, 1, kHome);
  Run();
  // With an option other than 0 even the surrounding blanks stay.
  EXPECT_EQ(Get(Read(storage::kMember, 1), m::kTaxId), " 123456789 ");
}

TEST_F(HouseholdStepTest, AFailedWriteOfAPersonIsLogged) {
  Address(kHome, "1 Main Street", "Springfield");
  Person(1, "Ann", "Lee", 2);
  Relate(kMemberToAddress, 1, kHome);
  data_set().set_archive(true);  // the household cannot be added
  Run();
  // Only the adding of the household fails. Updating Ann at her record number still works, so
  // there is no second line.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Could NOT add Household record for Ann Lee"}));
  // The name is there because the household was made in memory before its store failed; only the
  // ID is 0.
  EXPECT_EQ(PlaceOf(1), (Placement{kHome, 0, "Lee", kHeadOrSpouse}));
}

// Every person and address is written back where it was read, as the other modification steps
// do: a record whose ID is 0 or less is updated like any other, never added a second time.
TEST_F(HouseholdStepTest, PeopleAndAddressesWithIdsOfZeroOrLessAreUpdatedInPlace) {
  struct Case {
    std::int32_t address, head, spouse, other;
  };
  // The negative IDs fall on different records: on all four, on address and spouse, on head and
  // other member, and on the address alone.
  const Case cases[] = {
      {-10, -5, -6, -7},
      {-20, 21, -22, 23},
      {30, -31, 32, -33},
      {-40, 41, 42, 43},
  };
  for (const Case& c : cases) {
    Address(c.address, "1 Main Street", "Springfield");
    Person(c.head, "Neg", "Five", 2);
    Person(c.spouse, "Bob", "Five", 1);
    Person(c.other, "Cy", "Five", 1, "", "123456789");
    Relate(kSpouse, c.spouse, c.head);
    Relate(kMemberToAddress, c.head, c.address);
    Relate(kMemberToMember, c.other, c.head);
  }
  // Taken after all cases are stored and before the step, so that any difference comes from the
  // step.
  const std::int32_t members_before = CountOf(storage::kMember);
  const std::int32_t addresses_before = CountOf(storage::kAddress);

  Run();

  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  // Keyed by address so that the checks do not depend on the order in which the households were
  // made.
  std::map<std::int32_t, std::int32_t> household_of_address;
  for (const Record& household : Households()) {
    household_of_address[Get(household, m::kAddressId)] = Get(household, storage::header::kId);
  }
  // As many addresses as cases shows that none of the households lost its address or shares one
  // with another.
  ASSERT_EQ(household_of_address.size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const std::int32_t household_id = household_of_address[c.address];
    EXPECT_EQ(PlaceOf(c.head), (Placement{c.address, household_id, "Five", kHeadOrSpouse}));
    EXPECT_EQ(PlaceOf(c.spouse), (Placement{c.address, household_id, "Five", kHeadOrSpouse}));
    EXPECT_EQ(PlaceOf(c.other), (Placement{c.address, household_id, "Five", kOtherMember}));
    EXPECT_EQ(Get(Read(storage::kMember, c.other), m::kTaxId), "123-45-6789");
  }
  // The four households are the only new member records; a person added a second time would raise
  // the count further.
  EXPECT_EQ(CountOf(storage::kMember), members_before + static_cast<std::int32_t>(std::size(cases)));  // + households
  EXPECT_EQ(CountOf(storage::kAddress), addresses_before);
}

// Without relations the loop does nothing, but the step still begins and ends on the screen.
TEST_F(HouseholdStepTest, NoMembersToAddressesWritesOnlyTheStep) {
  Run();
  EXPECT_TRUE(Households().empty());
  EXPECT_EQ(ScreenRows(), (std::vector<std::string>{"Modifying Members into version 2 structures. SUCCESSFUL!"}));
}

}  // namespace
}  // namespace kirva::conversion
