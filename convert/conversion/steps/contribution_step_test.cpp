/*
 * Runs the contribution and deposit steps over small data sets and checks the stored records, the
 * log lines and the screen. Each test stores members, deposits, contributions and the relations
 * between them first, because the steps find their links only in what is already stored.
 */
#include "convert/conversion/steps/contribution_step.h"

#include <gtest/gtest.h>

#include "common/day_number.h"
#include "convert/conversion/steps/deposit_step.h"
#include "convert/conversion/steps/money_test_support.h"
#include "convert/conversion/steps/relation_types.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion::testing {
namespace {

namespace contribution = storage::contribution;
using storage::Get;
using storage::Set;
using Lines = std::vector<std::string>;

class ContributionStepTest : public MoneyStepTest {
 protected:
  // Every gift has the same date, so the order of the log lines depends on the member and then the
  // ID alone. The envelope number is "00" and the ID, which lets a log line be matched to its
  // gift.
  void StoreGift(std::int32_t id, std::int32_t member_id, double total) {
    Record gift = Make(storage::kContribution, id);
    Set(gift, contribution::kMemberId, member_id);
    Set(gift, contribution::kDate, DayNumber(1993, 3, 15));
    Set(gift, contribution::kEnvelope, "00" + std::to_string(id));
    Set(gift, contribution::kTotal, total);
    ASSERT_TRUE(ds().DsStore(gift, storage::kContribution));
  }
  void StoreDeposit(std::int32_t id) {
    Record bank = Make(storage::kDeposit, id);
    ASSERT_TRUE(ds().DsStore(bank, storage::kDeposit));
  }
};

TEST_F(ContributionStepTest, LinksDepositsAndNamesMembers) {
  StoreMember(7, "Larsen");
  StoreDeposit(40);
  StoreGift(1, 7, 25.0);   // deposited in deposit 40
  StoreGift(2, 7, 12.5);   // its deposit was never converted
  StoreGift(3, 9, 8.0);    // its member is missing
  StoreGift(4, 7, 1.0);    // not deposited
  StoreGift(5, 0, 2.0);    // a gift of no member: nothing to name, nothing to report
  StoreGift(6, 3, 4.0);    // stored last, reported first: lines come in member order
  StoreRelation(kDepositToContribution, 40, 1);
  // Deposit 41 is not stored, so gift 2 has a relation that leads nowhere: its link becomes 0 and
  // a line is logged.
  StoreRelation(kDepositToContribution, 41, 2);
  StoreRelation(kDepositToContribution, 40, 99);  // another contribution's
  ModifyContributions(run());

  // The lines follow members 3, 7 and 9, so gift 6 comes before gifts 2 and 3 although it lies
  // last in the file.
  EXPECT_EQ(LogLines(), (Lines{
                            "Contribution with Env#: 006 dated: 03/15/1993 totaling:$           4.00; does not have a valid member",
                            "Contribution with Env#: 002 dated: 03/15/1993 totaling:$          12.50; is no longer deposited",
                            "Contribution with Env#: 003 dated: 03/15/1993 totaling:$           8.00; does not have a valid member",
                        }));
  struct Expected {
    std::int32_t id;
    std::int32_t deposit_id;
    const char* last_name;
  };
  // Gifts 2 and 4 both end with link 0; only the log tells a lost deposit from a gift that was
  // never deposited.
  for (const Expected& e : {Expected{1, 40, "Larsen"}, Expected{2, 0, "Larsen"}, Expected{3, 0, ""},
                            Expected{4, 0, "Larsen"}, Expected{5, 0, ""}, Expected{6, 0, ""}}) {
    Record gift = Read(storage::kContribution, e.id);
    EXPECT_EQ(Get(gift, contribution::kDepositId), e.deposit_id) << e.id;
    EXPECT_EQ(Get(gift, contribution::kLastName), e.last_name) << e.id;
  }
  EXPECT_EQ(screen_.rows().back(), "Modifying Contribution data into version 2 structures. SUCCESSFUL!");
}

TEST_F(ContributionStepTest, NoContributionsAndNoDeposits) {
  ModifyContributions(run());
  ModifyDeposits(run());
  // An empty data set is reported in the log, yet both steps still end as successful on the
  // screen.
  EXPECT_EQ(LogLines(), (Lines{"No CONTRIBUTIONS were found in the data set", "No DEPOSITS were found in the data set"}));
  EXPECT_EQ(screen_.rows(), (Lines{"Modifying Contribution data into version 2 structures. SUCCESSFUL!",
                                   "Modifying Deposit data into version 2 structures. SUCCESSFUL!"}));
}

TEST_F(ContributionStepTest, OnlyExportedDepositsAreStoredAgain) {
  StoreDeposit(40);
  StoreDeposit(41);
  StoreDeposit(42);
  StoreRelation(kExportedDeposit, 40, 3);
  StoreRelation(kExportedDeposit, 42, 0);  // whatever the right-hand ID
  StoreRelation(kExportedDeposit, 1, 41);  // deposit 41 is on the right only
  Close();
  // Ten days later, a deposit stored again carries the new date of change, while an untouched one
  // keeps kTestToday.
  StartRun(kTestToday + 10);  // the layer's today changes: a store shows in the date of change
  EXPECT_TRUE(IsExportedDeposit(ds(), 40));
  EXPECT_FALSE(IsExportedDeposit(ds(), 41));
  ModifyDeposits(run());
  EXPECT_EQ(Get(Read(storage::kDeposit, 40), storage::header::kChangeDate), kTestToday + 10);
  EXPECT_EQ(Get(Read(storage::kDeposit, 41), storage::header::kChangeDate), kTestToday);
  EXPECT_EQ(Get(Read(storage::kDeposit, 42), storage::header::kChangeDate), kTestToday + 10);
  EXPECT_TRUE(LogLines().empty());
  // Deposit 41 is counted as well, though it is not stored again. EndStep leaves the counter as it
  // is, so it can be read after the step.
  EXPECT_EQ(progress_.counter(), 3);
}

}  // namespace
}  // namespace kirva::conversion::testing
