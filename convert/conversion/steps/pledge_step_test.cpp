/*
 * Runs the pledge step against a test data set and checks the log text, the stored pledges and the
 * last screen row. The fixture stores pledges whose schedule is worth 520.00 whatever total they
 * are given, so a test picks the old total to decide whether a change is reported. One test goes
 * through the version-1 converter and the split step first, since the pledge step works on what
 * those two have stored.
 */
#include "convert/conversion/steps/pledge_step.h"

#include <gtest/gtest.h>

#include "common/day_number.h"
#include "convert/conversion/steps/money_rounding.h"
#include "convert/conversion/steps/money_test_support.h"
#include "convert/conversion/steps/payment_schedule.h"
#include "convert/conversion/steps/pledge_converter.h"
#include "convert/conversion/steps/pledge_split_step.h"
#include "convert/conversion/version1/version1_records.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion::testing {
namespace {

namespace pledge = storage::pledge;
namespace entry = storage::pledge_fund;
using storage::Get;
using storage::Set;
using Lines = std::vector<std::string>;

constexpr const char* kTitle = "Modifying Pledge data into version 2 structures.";

// The seven log lines of one changed pledge. The new total is expected both behind the head and at
// the end of the third line.
Lines ChangedLines(const std::string& head, const std::string& last_name, const std::string& from, const std::string& to) {
  return {head + " totaling: " + to,
          "with a Member's last name: " + last_name,
          "has had it's total changed from " + from + " to " + to,
          "This change will occure for one or both of the following reasons:",
          "- due to the new way to calculate pledges.",
          "- version one pledge had more than six funds and a second",
          "  pledge was created to retain the remaining pledges."};
}

class PledgeStepTest : public MoneyStepTest {
 protected:
  // A pledge worth 520.00: 52 weekly payments of 10.00 into fund 1.
  void StorePledge(std::int32_t id, std::int32_t member_id, double old_total) {
    Record record = Make(storage::kPledge, id);
    Set(record, pledge::kMemberId, member_id);
    Set(record, pledge::kDate, DayNumber(1993, 2, 1));
    Set(record, pledge::kEnvelope, "E" + std::to_string(id));
    Set(record, pledge::kTotal, old_total);
    Set(record, pledge::kFundCount, 1);
    const std::int32_t start = DayNumber(1993, 3, 1);
    Set(record, pledge::FundField(entry::kFundId, 0), 1);
    Set(record, pledge::FundField(entry::kPaymentAmount, 0), 10.0);
    Set(record, pledge::FundField(entry::kStartDate, 0), start);
    // The 52nd weekly payment falls 51 * 7 = 357 days after the start, and a 53rd would fall on
    // day 364, so an end at day 363 gives exactly 52 payments.
    Set(record, pledge::FundField(entry::kEndDate, 0), start + 363);
    Set(record, pledge::FundField(entry::kFrequency, 0), kWeekly);
    ASSERT_TRUE(ds().DsStore(record, storage::kPledge));
  }
};

TEST_F(PledgeStepTest, ATotalThatChangesByMoreThanAHalfCentIsReported) {
  struct Case {
    double old_total;
    bool reported;
  };
  // The first two differ from 520.00 by exactly 0.0049, one above and one below, and must stay
  // silent; 520.005 is the smallest difference here that is reported.
  const Case cases[] = {{520.0049, false}, {519.9951, false}, {520.0, false}, {520.005, true}, {519.99, true}, {0, true}};
  StoreMember(7, "Larsen");
  StoreFund(1, kMonthly, DayNumber(1993, 1, 1));
  // The pledges share one member and one date, and their log lines are expected in the order of
  // their IDs.
  Lines expected;
  std::int32_t id = 1;
  for (const Case& c : cases) {
    StorePledge(id, 7, c.old_total);
    if (c.reported) {
      Lines lines = ChangedLines("Pledge with Env#: E" + std::to_string(id) + " dated: 02/01/1993", "Larsen",
                                 MoneyText(c.old_total), "$         520.00");
      expected.insert(expected.end(), lines.begin(), lines.end());
    }
    ++id;
  }
  ModifyPledges(run());
  EXPECT_EQ(LogLines(), expected);
  // Pledges that were not reported are corrected too: a stored 520.0049 becomes exactly 520.00.
  for (std::int32_t i = 1; i < id; ++i) {
    Record record = Read(storage::kPledge, i);
    EXPECT_EQ(Get(record, pledge::kTotal), 520.0);
    EXPECT_EQ(Get(record, pledge::kLastName), "Larsen");
    EXPECT_EQ(Get(record, pledge::kFundCount), 1);
    EXPECT_EQ(Get(record, pledge::kEarliestStart), DayNumber(1993, 3, 1));
    // The last payment is on 21 February 1994 and the fund posts monthly, so the end moves from 27
    // February to the last day of that month.
    EXPECT_EQ(Get(record, pledge::kLatestEnd), DayNumber(1994, 2, 28));
  }
  EXPECT_EQ(screen_.rows().back(), std::string(kTitle) + " SUCCESSFUL!");
}

TEST_F(PledgeStepTest, EveryPledgeOfAMissingMemberIsReported) {
  StoreFund(1, kMonthly, DayNumber(1993, 1, 1));
  StoreMember(8, "Berg");
  // Member 7 is not stored. The old totals already equal the recalculated 520.00, so that the
  // missing member is the one thing left to report.
  StorePledge(1, 7, 520.0);
  StorePledge(2, 7, 520.0);
  // A pledge of a stored member behind the two failures shows that a failed fetch does not spoil
  // the next one.
  StorePledge(3, 8, 520.0);
  ModifyPledges(run());
  const std::string missing_tail = " dated: 02/01/1993 totaling:  $         520.00";
  EXPECT_EQ(LogLines(), (Lines{"Pledge with Env#: E1" + missing_tail, " does not have a valid member",
                               "Pledge with Env#: E2" + missing_tail, " does not have a valid member"}));
  // The last name stays empty when the member is missing.
  EXPECT_EQ(Get(Read(storage::kPledge, 2), pledge::kLastName), "");
  EXPECT_EQ(Get(Read(storage::kPledge, 3), pledge::kLastName), "Berg");
}

// An empty data set is logged, yet the step still ends as successful.
TEST_F(PledgeStepTest, NoPledgesAtAll) {
  ModifyPledges(run());
  EXPECT_EQ(LogLines(), Lines{"No PLEDGES were found in the data set"});
  EXPECT_EQ(screen_.rows().back(), std::string(kTitle) + " SUCCESSFUL!");
}

TEST_F(PledgeStepTest, BothHalvesOfASplitPledgeReportTheirNewTotals) {
  StoreMember(7, "Larsen");
  StoreFund(1, kYearly, DayNumber(1993, 1, 1));
  v1::Pledge old;
  old.id = 5;
  old.member_id = 7;
  old.date = "02/01/1993";
  old.envelope = "E5";
  old.total = 1100.0;
  // Eleven entries of 100.00 are five more than a pledge record holds, so the split leaves six in
  // pledge 5 and puts five into pledge 6.
  for (int i = 0; i < 11; ++i) old.funds.push_back({1, 100.0, "06/01/1993", "06/01/1993", kOnce - 1});
  ASSERT_TRUE(ConvertPledge(run(), v1::PackPledge(old)));
  // The second pledge has to be in the data set before ModifyPledges walks the pledges, or it
  // would keep a total of 0.
  AddSplitPledges(run());
  ModifyPledges(run());

  Lines expected = ChangedLines("Pledge with Env#: E5 dated: 02/01/1993", "Larsen", "$        1100.00", "$         600.00");
  // The old total of 1100.00 stayed with the first half, so the second half starts from 0.00 and
  // reports its 5 * 100.00 as a change.
  Lines second = ChangedLines("Pledge with Env#: E5 dated: 02/01/1993", "Larsen", "$           0.00", "$         500.00");
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(LogLines(), expected);
  EXPECT_EQ(Get(Read(storage::kPledge, 6), pledge::kTotal), 500.0);
  EXPECT_EQ(Get(Read(storage::kPledge, 6), pledge::kLastName), "Larsen");
}

TEST(PledgeTotalTest, ChangedMeansMoreThan0Point0049) {
  EXPECT_FALSE(TotalChanged(100.0049, 100.0));
  EXPECT_FALSE(TotalChanged(100.0, 100.0049));
  EXPECT_FALSE(TotalChanged(0.0049, 0.0));
  EXPECT_TRUE(TotalChanged(100.00491, 100.0));
  EXPECT_TRUE(TotalChanged(100.005, 100.0));
}

}  // namespace
}  // namespace kirva::conversion::testing
