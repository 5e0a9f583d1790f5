/*
 * Packs version-1 contributions and deposits, runs them through their converters and reads the
 * stored version-2 records back by ID. The cases cover two stored layouts of one contribution, the
 * limit on fund lines, stores that fail, and the lists inside a deposit. Besides the records, the
 * tests check the log lines and the per-type counters, which all converter calls of a test share.
 */
#include "convert/conversion/steps/contribution_converter.h"

#include <gtest/gtest.h>

#include "common/day_number.h"
#include "convert/conversion/steps/deposit_converter.h"
#include "convert/conversion/steps/money_test_support.h"
#include "convert/conversion/version1/version1_records.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion::testing {
namespace {

namespace contribution = storage::contribution;
namespace deposit = storage::deposit;
using storage::Get;
using storage::Nth;

v1::Contribution GiftOf(int fund_lines) {
  v1::Contribution old;
  old.id = 31;
  old.member_id = 7;
  old.date = "03/15/1993";
  old.envelope = "0042";
  old.total = 125.75;
  old.payments = {{{1, 100.0, "CHECK 1234567890", "BANK"}, {2, 25.75, "CASH", ""}, {0, 0, "", ""}}};
  for (int i = 0; i < fund_lines; ++i) old.fund_lines.push_back({200 + i, 10.0 * (i + 1), static_cast<std::uint8_t>(i)});
  return old;
}

using ContributionConverterTest = MoneyStepTest;

// Both layouts must give the same record except for the first payment text, which the older layout
// had already cut from 16 characters to 12.
TEST_F(ContributionConverterTest, BothStoredLayoutsGiveTheSameContribution) {
  struct Case {
    const char* layout;
    v1::StoredRecord stored;
    const char* first_text;
  };
  const Case cases[] = {
      {"current", v1::PackContribution(GiftOf(3)), "CHECK 1234567890"},
      {"older", v1::PackOlderContribution(GiftOf(3)), "CHECK 123456"},  // its text held 12
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    ASSERT_TRUE(ConvertContribution(run(), c.stored));
    Record gift = Read(storage::kContribution, 31);
    EXPECT_EQ(Get(gift, contribution::kMemberId), 7);
    EXPECT_EQ(Get(gift, contribution::kDate), DayNumber(1993, 3, 15));
    EXPECT_EQ(Get(gift, contribution::kEnvelope), "0042");
    EXPECT_EQ(Get(gift, contribution::kTotal), 125.75);
    // The deposit link and the last name stay empty at this point; the contribution step fills
    // them in.
    EXPECT_EQ(Get(gift, contribution::kDepositId), 0);
    EXPECT_EQ(Get(gift, contribution::kLastName), "");
    EXPECT_EQ(Get(gift, contribution::kPaymentKind), 1);
    EXPECT_EQ(Get(gift, contribution::kPaymentAmount), 100.0);
    EXPECT_EQ(Get(gift, contribution::kPaymentText16), c.first_text);
    EXPECT_EQ(Get(gift, contribution::kPaymentText5), "BANK");
    // Entry 1 is read as well as entry 0, since a wrong stride would not show in the first entry.
    EXPECT_EQ(Get(gift, Nth(contribution::kPaymentAmount, 1, contribution::kPaymentStride)), 25.75);
    EXPECT_EQ(Get(gift, Nth(contribution::kPaymentText16, 1, contribution::kPaymentStride)), "CASH");
    ASSERT_EQ(Get(gift, contribution::kFundLineCount), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Get(gift, Nth(contribution::kFundLineFundId, i, contribution::kFundLineStride)), 200 + i);
      EXPECT_EQ(Get(gift, Nth(contribution::kFundLineAmount, i, contribution::kFundLineStride)), 10.0 * (i + 1));
      EXPECT_EQ(Get(gift, Nth(contribution::kFundLineByte, i, contribution::kFundLineStride)), i);
    }
    EXPECT_EQ(Get(gift, storage::header::kStamp), storage::header::kStoredStamp);
  }
  // Both cases store under ID 31, yet the counter reaches 2: it counts successful conversions, not
  // different IDs.
  EXPECT_EQ(run().counters[storage::kContribution].converted, 2);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ContributionConverterTest, MoreThanElevenFundLinesKeepTheFirstEleven) {
  ASSERT_TRUE(ConvertContribution(run(), v1::PackContribution(GiftOf(14))));
  Record gift = Read(storage::kContribution, 31);
  EXPECT_EQ(Get(gift, contribution::kFundLineCount), 11);
  EXPECT_EQ(Get(gift, Nth(contribution::kFundLineFundId, 10, contribution::kFundLineStride)), 210);
}

TEST_F(ContributionConverterTest, RecordsThatCannotBeStoredAreLoggedInTheDataSetsDatePattern) {
  // The pattern differs from the version-1 one, so the log proves that the date was read in one
  // pattern and written in the other: 03/15/1993 becomes 15/03/1993.
  run().system_data.date_pattern = "dd/mm/yyyy";
  // With the archive flag set, the stores below fail, which is how the test reaches the error path
  // of both converters.
  ds().set_archive(true);
  v1::Deposit old;
  old.id = 4;
  old.date = "03/15/1993";
  EXPECT_FALSE(ConvertContribution(run(), v1::PackContribution(GiftOf(1))));
  EXPECT_FALSE(ConvertDeposit(run(), v1::PackDeposit(old)));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "Could NOT convert the Contribution record with Envelope # 0042  Dated: 15/03/1993",
                            "Could NOT convert the Deposit record  Dated: 15/03/1993",
                        }));
  // A record that was logged as not converted must not appear in the converted count.
  EXPECT_EQ(run().counters[storage::kContribution].converted, 0);
  EXPECT_EQ(run().counters[storage::kDeposit].converted, 0);
}

// The deposit number changes from a number to text: 1017 becomes "1017", while 0 stands for no
// number and becomes an empty text.
TEST_F(ContributionConverterTest, DepositKeepsItsPaymentKindsAndFundEntries) {
  v1::Deposit old;
  old.id = 4;
  old.date = "03/15/1993";
  old.state = 2;
  old.number = 1017;
  old.total = 300.5;
  old.payments = {{1, 200.0}, {2, 100.5}};
  for (int i = 0; i < 3; ++i) old.funds.push_back({200 + i, 100.0 + i});
  ASSERT_TRUE(ConvertDeposit(run(), v1::PackDeposit(old)));
  // The same deposit is used again under a new ID, so the two stored records differ in ID and
  // number alone.
  old.id = 5;
  old.number = 0;
  ASSERT_TRUE(ConvertDeposit(run(), v1::PackDeposit(old)));

  Record bank = Read(storage::kDeposit, 4);
  EXPECT_EQ(Get(bank, deposit::kDate), DayNumber(1993, 3, 15));
  EXPECT_EQ(Get(bank, deposit::kState), 2);
  EXPECT_EQ(Get(bank, deposit::kNumber), "1017");
  EXPECT_EQ(Get(bank, deposit::kTotal), 300.5);
  EXPECT_EQ(Get(bank, deposit::kPaymentKindCount), 2);
  EXPECT_EQ(Get(bank, Nth(deposit::kPaymentKind, 1, deposit::kPaymentKindStride)), 2);
  EXPECT_EQ(Get(bank, Nth(deposit::kPaymentKindAmount, 1, deposit::kPaymentKindStride)), 100.5);
  ASSERT_EQ(Get(bank, deposit::kFundCount), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Get(bank, Nth(deposit::kFundId, i, deposit::kFundStride)), 200 + i);
    EXPECT_EQ(Get(bank, Nth(deposit::kFundAmount, i, deposit::kFundStride)), 100.0 + i);
  }
  EXPECT_EQ(Get(Read(storage::kDeposit, 5), deposit::kNumber), "");  // number 0: empty
  EXPECT_EQ(run().counters[storage::kDeposit].converted, 2);
}

}  // namespace
}  // namespace kirva::conversion::testing
