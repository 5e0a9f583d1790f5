/*
 * Runs the whole renumbering on small data sets and checks what it leaves behind: record IDs,
 * links inside records, relations, counters, log lines and screen rows. A test stores records and
 * relations under chosen old IDs, which also raises the converted counts, and then calls
 * RenumberIdsAndLinks once. The counts matter as much as the IDs, because the number of converted
 * records of a type decides which of its IDs may stay and whether the closing report is written.
 * Expected values therefore follow from how many records a test stores, so adding one to a test
 * can change the new IDs of the others.
 */
#include "convert/conversion/steps/renumbering.h"

#include <gtest/gtest.h>

#include "convert/conversion/steps/conversion_test_support.h"
#include "convert/conversion/steps/relation_types.h"
#include "convert/storage/data_set/record_keys.h"

namespace kirva::conversion {
namespace {

using storage::Get;
using storage::Nth;
using storage::Set;
using testing::kTestToday;
using testing::Record;

class RenumberingTest : public testing::ConversionTest {
 protected:
  // The ID table has to exist before the first record is stored, since the renumbering finds the
  // old IDs in it and does nothing without one.
  void SetUp() override {
    ConversionTest::SetUp();
    StartIdTable();
  }

  // The last name identifies a member across the renumbering, when its ID may have changed.
  void Member(std::int32_t id, const std::string& last_name = "Name") {
    Record record = Make(storage::kMember, id);
    Set(record, storage::member::kLastName, last_name);
    StoreConverted(record, storage::kMember);
  }
  void Simple(int type, std::int32_t id) {
    Record record = Make(type, id);
    StoreConverted(record, type);
  }
  void Attendance(std::int32_t id, std::int32_t member, std::int32_t group, std::int32_t meeting) {
    Record record = Make(storage::kAttendance, id);
    Set(record, storage::attendance::kMemberId, member);
    Set(record, storage::attendance::kGroupId, group);
    Set(record, storage::attendance::kMeetingId, meeting);
    Set(record, storage::attendance::kDate, kTestToday);
    StoreConverted(record, storage::kAttendance);
  }
  // Counts the relation by hand, since AddRelation knows nothing of the run. The report compares
  // this count with the relations examined. A failed ASSERT_TRUE leaves only this helper, so the
  // test itself would go on.
  void Relation(std::uint16_t type, std::int32_t left, std::int32_t right) {
    ASSERT_TRUE(AddRelation(data_set(), type, left, right));
    ++run().counters[storage::kRelation].converted;
  }
  // Walks the records by index 1, the one keyed by ID, and so gives the IDs in rising order. The
  // key is the cursor that DsNext continues from.
  std::vector<std::int32_t> Ids(int type) {
    std::vector<std::int32_t> ids;
    std::string key;
    std::int32_t record_number = 0;
    for (bool more = data_set().DsFirst(type, 1, key, record_number); more;
         more = data_set().DsNext(type, 1, key, record_number)) {
      ids.push_back(storage::IdFromKey(key));
    }
    return ids;
  }
};

TEST_F(RenumberingTest, IdsAboveTheCountTakeTheFreeNumbersInOrderAndLinksFollow) {
  // Three members make 1..3 the range of IDs that stay. 3 is in it and is kept; 5 and 900 take the
  // free numbers 1 and 2 in the order of their old IDs.
  Member(3, "Three");
  Member(5, "Five");
  Member(900, "NineHundred");
  // One group makes the range 1..1, so 7 becomes 1. Each record type has its own range and its own
  // numbering.
  Simple(storage::kGroup, 7);
  Record meeting = Make(storage::kMeeting, 1);
  Set(meeting, storage::meeting::kGroupId, 7);
  StoreConverted(meeting, storage::kMeeting);
  Attendance(40, 900, 7, 1);
  // Member to member translates both sides by the member numbers, (5, 900) to (1, 2). Type 104
  // takes its left side from the groups, so (7, 900) also ends as (1, 2).
  Relation(kMemberToMember, 5, 900);
  Relation(kMemberToMember, 3, 5);
  Relation(104, 7, 900);

  RenumberIdsAndLinks(run());

  EXPECT_EQ(Ids(storage::kMember), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(Get(Read(storage::kMember, 3), storage::member::kLastName), "Three");
  EXPECT_EQ(Get(Read(storage::kMember, 1), storage::member::kLastName), "Five");
  EXPECT_EQ(Get(Read(storage::kMember, 2), storage::member::kLastName), "NineHundred");
  EXPECT_EQ(Ids(storage::kGroup), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(Ids(storage::kAttendance), (std::vector<std::int32_t>{1}));
  Record attendance = Read(storage::kAttendance, 1);
  EXPECT_EQ(Get(attendance, storage::attendance::kMemberId), 2);
  EXPECT_EQ(Get(attendance, storage::attendance::kGroupId), 1);
  EXPECT_EQ(Get(attendance, storage::attendance::kMeetingId), 1);
  EXPECT_EQ(Relations(), (std::vector<StoredRelation>{{kMemberToMember, 1, 2},
                                                      {kMemberToMember, 3, 1},
                                                      {104, 1, 2}}));
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  // A step for a record type begins with its first entry in the ID table, so types without records
  // get no row. The rows follow the numbers of the record types, which puts meetings before
  // groups.
  EXPECT_EQ(ScreenRows(), (std::vector<std::string>{
                              "Building temporary index:  SUCCESSFUL!",
                              "Modifying relations:  SUCCESSFUL!",
                              "Correcting links for: Member records. SUCCESSFUL!",
                              "Correcting links for: Meeting records. SUCCESSFUL!",
                              "Correcting links for: Group records. SUCCESSFUL!",
                              "Correcting links for: Attendance records. SUCCESSFUL!",
                          }));
}

// With three members, 1, 2 and 3 are all in range and map to themselves. The relations then come
// out unchanged and are neither removed nor added again, but the member records are still written
// back.
TEST_F(RenumberingTest, IdsOneToTheCountStayAndEveryRecordIsRewritten) {
  for (std::int32_t id : {1, 2, 3}) Member(id);
  Relation(kMemberToMember, 1, 2);
  Relation(kMemberToMember, 1, 3);
  Relation(3, 2, 3);

  RenumberIdsAndLinks(run());

  EXPECT_EQ(Ids(storage::kMember), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(Relations(),
            (std::vector<StoredRelation>{{3, 2, 3}, {kMemberToMember, 1, 2}, {kMemberToMember, 1, 3}}));
  EXPECT_EQ(run().counters[storage::kMember].corrected, 3);
  // Counts the relations examined, not those changed: none of the three needed a new ID.
  EXPECT_EQ(run().counters[storage::kRelation].corrected, 3);
  // Rewritten: the store's stamp is on every record.
  EXPECT_EQ(Get(Read(storage::kMember, 2), storage::header::kStamp), storage::header::kStoredStamp);
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
}

TEST_F(RenumberingTest, LinksOfContributionsDepositsAndPledgesFollowTheirFunds) {
  // With one member, contribution, deposit and pledge each, their IDs 10, 30, 50 and 60 all become
  // 1. The two funds 20 and 21 become 1 and 2, so a swapped fund link would show.
  Member(10);
  Simple(storage::kFund, 20);
  Simple(storage::kFund, 21);
  Record contribution = Make(storage::kContribution, 30);
  Set(contribution, storage::contribution::kMemberId, 10);
  Set(contribution, storage::contribution::kFundLineCount, 2);
  namespace c = storage::contribution;
  Set(contribution, Nth(c::kFundLineFundId, 0, c::kFundLineStride), 21);
  // The fund line count of 2 ends the links before this third place, so its 21 must still be 21
  // afterwards while the 21 in the first line becomes 2.
  Set(contribution, Nth(c::kFundLineFundId, 1, c::kFundLineStride), 20);
  // Behind the fund lines in use: not a link.
  Set(contribution, Nth(c::kFundLineFundId, 2, c::kFundLineStride), 21);
  StoreConverted(contribution, storage::kContribution);
  Record deposit = Make(storage::kDeposit, 50);
  Set(deposit, storage::deposit::kFundCount, 1);
  Set(deposit, storage::deposit::kFundId, 21);
  StoreConverted(deposit, storage::kDeposit);
  Record pledge = Make(storage::kPledge, 60);
  Set(pledge, storage::pledge::kMemberId, 10);
  Set(pledge, storage::pledge::kFundCount, 1);
  Set(pledge, storage::pledge::FundField(storage::pledge_fund::kFundId, 0), 20);
  StoreConverted(pledge, storage::kPledge);
  Relation(kDepositToContribution, 50, 30);
  Relation(kFundToDeposit, 21, 50);
  // 77 is no ID of a stored record. It does not count as missing, because the right-hand type of
  // this relation is outside the types that are looked up.
  Relation(kExportedDeposit, 50, 77);

  RenumberIdsAndLinks(run());

  Record got = Read(storage::kContribution, 1);
  EXPECT_EQ(Get(got, c::kMemberId), 1);
  EXPECT_EQ(Get(got, Nth(c::kFundLineFundId, 0, c::kFundLineStride)), 2);
  EXPECT_EQ(Get(got, Nth(c::kFundLineFundId, 1, c::kFundLineStride)), 1);
  EXPECT_EQ(Get(got, Nth(c::kFundLineFundId, 2, c::kFundLineStride)), 21);
  EXPECT_EQ(Get(Read(storage::kDeposit, 1), storage::deposit::kFundId), 2);
  Record got_pledge = Read(storage::kPledge, 1);
  EXPECT_EQ(Get(got_pledge, storage::pledge::kMemberId), 1);
  EXPECT_EQ(Get(got_pledge, storage::pledge::FundField(storage::pledge_fund::kFundId, 0)), 1);
  // The exported deposit's right-hand ID is not a record and keeps its value.
  EXPECT_EQ(Relations(), (std::vector<StoredRelation>{{kDepositToContribution, 1, 1},
                                                      {kFundToDeposit, 2, 1},
                                                      {kExportedDeposit, 1, 77}}));
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
}

// Only a pledge's fund entries in use (an amount or a fund) are links; an empty place within
// the fund count is no link to a fund 0.
TEST_F(RenumberingTest, APledgesFundEntriesAreTranslatedOnlyWhenInUse) {
  namespace p = storage::pledge;
  namespace f = storage::pledge_fund;
  Member(10);
  Simple(storage::kFund, 20);
  // Describes the second fund entry of a pledge; the first always holds fund 20 with an amount, so
  // it is translated in each case. The envelope letter identifies the pledge in the stored record
  // and in the log.
  struct Case {
    const char* envelope;
    std::int32_t fund;
    double amount;
    std::int32_t fund_after;
    bool logged;
  };
  const Case cases[] = {
      {"A", 20, 0, 1, false},   // a fund without an amount: in use
      {"B", 20, 5, 1, false},
      {"C", 0, 0, 0, false},    // neither: not in use, not looked up
      {"D", 0, 5, 0, true},     // an amount without a fund: in use, the fund 0 is not found
      {"E", 77, 0, 77, true},   // a fund that was never converted
  };
  // The five pledges get the IDs 60 to 64, all above their count of 5, so they become 1 to 5 in
  // the order of the cases. The read below relies on this with i + 1.
  std::int32_t id = 60;
  for (const Case& c : cases) {
    Record pledge = Make(storage::kPledge, id++);
    Set(pledge, p::kMemberId, 10);
    Set(pledge, p::kEnvelope, c.envelope);
    // A count of 2 brings both entries into view, so whether the second one is a link depends only
    // on its being in use.
    Set(pledge, p::kFundCount, 2);
    Set(pledge, p::FundField(f::kFundId, 0), 20);
    Set(pledge, p::FundField(f::kPaymentAmount, 0), 1.0);
    Set(pledge, p::FundField(f::kFundId, 1), c.fund);
    Set(pledge, p::FundField(f::kPaymentAmount, 1), c.amount);
    StoreConverted(pledge, storage::kPledge);
  }

  RenumberIdsAndLinks(run());

  std::vector<std::string> logged;
  for (const std::string& line : LogLines()) {
    // A failed link logs a description of the pledge with a line that begins with these ten
    // characters, so the character at position 10 is the envelope letter.
    if (line.rfind("Envelope #", 0) == 0) logged.push_back(line.substr(10, 1));
  }
  std::vector<std::string> expected_logged;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.envelope);
    Record got = Read(storage::kPledge, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(Get(got, p::kEnvelope), c.envelope);
    EXPECT_EQ(Get(got, p::FundField(f::kFundId, 0)), 1);
    EXPECT_EQ(Get(got, p::FundField(f::kFundId, 1)), c.fund_after);
    if (c.logged) expected_logged.push_back(c.envelope);
  }
  // Compared as whole lists, so a pledge logged without need or logged twice fails as well as a
  // missing one.
  EXPECT_EQ(logged, expected_logged);
}

TEST_F(RenumberingTest, RelationsWithUnknownIdsAreDroppedAndLogged) {
  Member(1);
  Record contribution = Make(storage::kContribution, 1);
  Set(contribution, storage::contribution::kMemberId, 1);
  StoreConverted(contribution, storage::kContribution);
  Relation(kDepositToContribution, 8, 1);  // the deposit was never converted
  Relation(kExportedDeposit, 9, 1);        // only the left-hand ID is looked up
  Relation(kMemberToMember, 1, 44);        // the right-hand member is missing
  Relation(kMemberToMember, 1, 1);

  RenumberIdsAndLinks(run());

  // Only the relation whose two sides are both found survives. It maps to itself and so is never
  // removed.
  EXPECT_EQ(Relations(), (std::vector<StoredRelation>{{kMemberToMember, 1, 1}}));
  // A missing left ID also counts the right side as not found, which is why the deposit relation
  // logs two lines although contribution 1 exists. An exported deposit logs only the left one, as
  // its right side is not looked up. No report follows: dropped relations still count as examined.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "Could not find Valid right ID in Member to Member - Not Critical",
                            "Could not find Valid left ID in Deposit to Contribution - Not Critical",
                            "Could not find Valid right ID in Deposit to Contribution - Not Critical",
                            "Could not find Valid left ID in Exported Deposit - Not Critical",
                        }));
}

TEST_F(RenumberingTest, RelationsOfUnknownTypesAreKeptAsTheyAre) {
  Member(4);
  // The table of relation types does not know 105, so its IDs stay 4 although member 4 becomes 1.
  // Type 7 is known and moves to (1, 1).
  Relation(105, 4, 4);
  Relation(7, 4, 4);  // a relationship: between members
  Relation(256, 4, 4);  // above the types examined: not even counted

  RenumberIdsAndLinks(run());

  EXPECT_EQ(Relations(), (std::vector<StoredRelation>{{7, 1, 1}, {105, 4, 4}, {256, 4, 4}}));
  // 105 is examined and counted even though it is left as it is. The walk ends at the first type
  // above 255, so 256 adds nothing.
  EXPECT_EQ(run().counters[storage::kRelation].corrected, 2);
}

TEST_F(RenumberingTest, ARelationMovedOntoADanglingOneSurvivesIt) {
  // Members 2 and 5 of two: 5 becomes 1. The relation (1, 2) names a member 1 that does not
  // exist; it comes after the one that moves onto it and must not take that one with it.
  Member(2);
  Member(5);
  Relation(3, 5, 2);
  // No other relation moves onto this one of type 4, so it is dropped for its missing member 1. It
  // shows that the type counts when a relation is compared with those added.
  Relation(4, 1, 2);
  Relation(3, 1, 2);

  RenumberIdsAndLinks(run());

  // (5, 2) becomes (1, 2), the same key as the dangling relation. If the dangling one is examined
  // first, it is dropped and the key is added anew; if it comes later, the translator knows the
  // key as added and must not remove it.
  EXPECT_EQ(Relations(), (std::vector<StoredRelation>{{3, 1, 2}}));
  EXPECT_EQ(run().counters[storage::kRelation].corrected, 3);
}

// Of three members only 2 is in range and stays. -4 has the lowest old ID and takes 1; 9 comes
// next, skips the taken 2 and gets 3.
TEST_F(RenumberingTest, NegativeAndZeroIdsAreRenumberedToo) {
  Member(-4);
  Member(2);
  Member(9);
  Relation(kMemberToMember, -4, 9);

  RenumberIdsAndLinks(run());

  EXPECT_EQ(Ids(storage::kMember), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(Relations(), (std::vector<StoredRelation>{{kMemberToMember, 1, 3}}));
}

TEST_F(RenumberingTest, FewerRecordsThanConvertedLeaveNoPhantomEntries) {
  // The same ID stored twice: one record, counted twice. The IDs kept are 2 and 3 of four; the
  // free numbers below them belong to no record and must not stop the correcting of links.
  Member(2);
  Member(2);
  Member(3);
  Member(3);

  RenumberIdsAndLinks(run());

  EXPECT_EQ(Ids(storage::kMember), (std::vector<std::int32_t>{2, 3}));
  EXPECT_EQ(ScreenRows().back(), "Correcting links for: Member records. SUCCESSFUL!");
  // The step itself succeeded, but the report goes by the counts alone: 4 converted less 2
  // corrected leaves 2. One such line is enough to bring the advice between its rows of stars.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "2 Member record(s) did not have their links corrected.",
                            std::string(60, '*'),
                            std::string(60, '*'),
                            "The renumbering of internal links is not complete.",
                            "We recommend that you restore from backup to version one data",
                            "and repeat this process one more time.",
                            "If minimal data is missing, you may wish to re-enter the data",
                            "instead of redoing this process.",
                            std::string(60, '*'),
                            std::string(60, '*'),
                        }));
}

TEST_F(RenumberingTest, MissingLinksAreReportedWithTheRecord) {
  // The only group is 1, so the meeting's link to group 6 has nothing to translate to.
  Simple(storage::kGroup, 1);
  Record meeting = Make(storage::kMeeting, 1);
  Set(meeting, storage::meeting::kGroupId, 6);
  Set(meeting, storage::meeting::kDate, kTestToday);
  Set(meeting, storage::meeting::kPlace, "Hall");
  StoreConverted(meeting, storage::kMeeting);
  // No member is stored in this test, so the member link cannot be found whatever its value, while
  // the group link can.
  Record attendance = Make(storage::kAttendance, 1);
  Set(attendance, storage::attendance::kGroupId, 1);
  Set(attendance, storage::attendance::kDate, kTestToday);
  StoreConverted(attendance, storage::kAttendance);

  RenumberIdsAndLinks(run());

  // The links that were found are translated; the others keep their values.
  EXPECT_EQ(Get(Read(storage::kMeeting, 1), storage::meeting::kGroupId), 6);
  // Each record is described once, however many of its links fail. Both records were still written
  // back and counted as corrected, so no report follows.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "Failed finding internal link within Meeting record:",
                            "Dated : 06/15/1993  @ Hall",
                            "",
                            "Failed finding internal link within Attendance record:",
                            "Dated : 06/15/1993",
                            "",
                        }));
}

TEST_F(RenumberingTest, AnUnreadableRecordEndsTheStepAndTheReportTellsIt) {
  Member(1);
  Member(2);
  Simple(storage::kFund, 1);
  // Deleting needs the record's contents as well as its number, so the member is read first. The
  // delete goes straight to the data set, and the entry for ID 2 stays in the ID table.
  Record gone = Read(storage::kMember, 2);
  std::int32_t record_number = 0;
  ASSERT_TRUE(data_set().DsFindExact(storage::kMember, 1, storage::IdKey(2), record_number));
  ASSERT_TRUE(data_set().DsDelete(gone, storage::kMember, record_number));

  RenumberIdsAndLinks(run());

  EXPECT_EQ(ScreenRows().back().rfind("Correcting links for: Member records.", 0), 0u);
  // The step for members ends without its success text, and as it ended the whole pass, no row for
  // funds comes after it.
  EXPECT_EQ(ScreenRows().back().find("SUCCESSFUL"), std::string::npos);
  std::vector<std::string> log = LogLines();
  ASSERT_FALSE(log.empty());
  // Member 1 was corrected before the missing member 2 stopped the pass, which leaves 2 - 1 = 1.
  // The fund was never reached, so its 1 converted record is reported too.
  EXPECT_EQ(log[0], "1 Member record(s) did not have their links corrected.");
  EXPECT_EQ(log[1], "1 Fund record(s) did not have their links corrected.");
  // Index 4 follows the two count lines and two rows of stars.
  EXPECT_EQ(log[4], "The renumbering of internal links is not complete.");
}

TEST_F(RenumberingTest, NothingHappensWithoutAnIdTable) {
  Member(7);
  // Moving the table out leaves the run without one, which is the case RenumberIdsAndLinks returns
  // on at once.
  storage::TmDispose(std::move(run().id_table));
  RenumberIdsAndLinks(run());
  EXPECT_EQ(Ids(storage::kMember), (std::vector<std::int32_t>{7}));
  EXPECT_TRUE(ScreenRows().empty());
  // The member counts as converted but not as corrected, so a report would have a line for it. An
  // empty log shows that the return comes before the report as well.
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kirva::conversion
