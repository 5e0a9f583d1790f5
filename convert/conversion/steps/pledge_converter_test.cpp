/*
 * Checks the conversion of version-1 pledges from the packed old record to the stored result,
 * including the pledges that need two version-2 records. The cases build a pledge with PledgeOf,
 * pack it and pass it to ConvertPledge, which stores the first six fund entries and appends the
 * rest to the overflow file. AddSplitPledges then has to run after all conversions, because it
 * closes that file, reads it from the start and adds the second pledges. Entry values are derived
 * from the entry's index, so ExpectEntry can tell a misplaced entry from the right one wherever it
 * ends up.
 */
#include "convert/conversion/steps/pledge_converter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "common/day_number.h"
#include "convert/conversion/steps/money_test_support.h"
#include "convert/conversion/steps/pledge_overflow.h"
#include "convert/conversion/steps/pledge_split_step.h"
#include "convert/conversion/version1/version1_records.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion::testing {
namespace {

namespace pledge = storage::pledge;
namespace entry = storage::pledge_fund;
using storage::Get;

// A version-1 pledge of `funds` fund entries: entry i has fund 100 + i, amount i + 0.5, a weekly
// frequency (2 from 0 on: every two weeks) and the year 1993.
v1::Pledge PledgeOf(std::int32_t id, int funds) {
  v1::Pledge old;
  old.id = id;
  old.member_id = 7;
  old.date = "02/01/1993";
  old.envelope = "E" + std::to_string(id);
  old.total = 99.5;
  for (int i = 0; i < funds; ++i) {
    // The remainder keeps the frequency between 0 and 9 for entry 10 too: its code is 0 again,
    // which the converter stores as 1.
    old.funds.push_back({100 + i, i + 0.5, "01/04/1993", "12/27/1993", static_cast<std::uint8_t>(i % 10)});
  }
  return old;
}

// Compares one converted fund entry with what PledgeOf gave entry `version1_index`. `offset` is
// where the entry starts in `record`, so the same check serves a pledge and an overflow record.
// Index 6, for example, must show fund 106, amount 6.5 and frequency 7, the old code plus 1.
void ExpectEntry(storage::ConstRecordBytes record, int offset, int version1_index) {
  auto at = [offset](auto field) { field.offset += offset; return field; };
  EXPECT_EQ(Get(record, at(entry::kFundId)), 100 + version1_index);
  EXPECT_EQ(Get(record, at(entry::kPaymentAmount)), version1_index + 0.5);
  EXPECT_EQ(Get(record, at(entry::kStartDate)), DayNumber(1993, 1, 4));
  EXPECT_EQ(Get(record, at(entry::kEndDate)), DayNumber(1993, 12, 27));
  EXPECT_EQ(Get(record, at(entry::kFrequency)), version1_index % 10 + 1);
}

using PledgeConverterTest = MoneyStepTest;

TEST_F(PledgeConverterTest, SixFundsStayInOnePledgeAndElevenAreSplitOverPlgSplitRec) {
  struct Case {
    int funds;
    // Overflow records have a fixed size, so one extra entry takes the same 110 bytes as five.
    std::size_t overflow_bytes;
    int second_pledges;
  };
  // Six is the most that fits in one pledge, eleven the most a version-1 pledge holds, and seven
  // the smallest count that splits.
  for (const Case& c : {Case{6, 0, 0}, Case{11, 110, 1}, Case{7, 110, 1}}) {
    SCOPED_TRACE(c.funds);
    // Every case needs an empty data set and overflow file: pledges 5, 6 and 7 left by the case
    // before would change which IDs are free. The fixture is therefore taken down and set up again
    // inside the loop.
    run_.reset();
    split_created_ = false;
    TearDown();
    SetUp();
    StoreMember(7, "Larsen");
    // Pledge 6 is taken, so the second pledge of pledge 5 gets 7.
    std::vector<std::uint8_t> taken = v1::PackPledge(PledgeOf(6, 1));
    ASSERT_TRUE(ConvertPledge(run(), taken));
    ASSERT_TRUE(ConvertPledge(run(), v1::PackPledge(PledgeOf(5, c.funds))));

    Record first = Read(storage::kPledge, 5);
    EXPECT_EQ(Get(first, pledge::kFundCount), std::min(c.funds, 6));
    EXPECT_EQ(Get(first, pledge::kMemberId), 7);
    EXPECT_EQ(Get(first, pledge::kDate), DayNumber(1993, 2, 1));
    EXPECT_EQ(Get(first, pledge::kEnvelope), "E5");
    EXPECT_EQ(Get(first, pledge::kTotal), 99.5);
    for (int i = 0; i < std::min(c.funds, 6); ++i) ExpectEntry(first, pledge::kFundOffset + i * entry::kSize, i);
    EXPECT_EQ(Get(first, pledge::FundField(entry::kFundId, 5)), c.funds >= 6 ? 105 : 0);

    std::string overflow = FileText(kSplitName);
    ASSERT_EQ(overflow.size(), c.overflow_bytes);
    if (c.overflow_bytes != 0) {
      storage::ConstRecordBytes bytes(reinterpret_cast<const std::uint8_t*>(overflow.data()), overflow.size());
      EXPECT_EQ(Get(bytes, pledge_overflow::kPledgeId), 5);
      EXPECT_EQ(Get(bytes, pledge_overflow::kCount), c.funds - 6);
      for (int i = 6; i < c.funds; ++i) ExpectEntry(bytes, pledge_overflow::kEntriesOffset + (i - 6) * entry::kSize, i);
      // The overflow record starts zeroed and only the entries in use are filled: with 7 funds,
      // entry 0 is set and entries 1 to 4 must stay zero.
      for (int i = c.funds - 6; i < pledge_overflow::kMaxEntries; ++i) {
        EXPECT_EQ(Get(bytes, pledge_overflow::EntryField(entry::kFundId, i)), 0);
      }
    }

    AddSplitPledges(run());
    EXPECT_FALSE(run().pledge_split_open);
    // The 2 are pledges 6 and 5; a second pledge counts as a converted one as well.
    EXPECT_EQ(run().counters[storage::kPledge].converted, 2 + c.second_pledges);
    EXPECT_EQ(Has(storage::kPledge, 7), c.second_pledges == 1);
    if (c.second_pledges == 1) {
      Record second = Read(storage::kPledge, 7);
      EXPECT_EQ(Get(second, pledge::kMemberId), 7);
      EXPECT_EQ(Get(second, pledge::kDate), DayNumber(1993, 2, 1));
      EXPECT_EQ(Get(second, pledge::kEnvelope), "E5");
      EXPECT_EQ(Get(second, pledge::kFundCount), c.funds - 6);
      // The second pledge does not repeat the 99.5 of the first, which keeps the whole total until
      // the pledge step recalculates it.
      EXPECT_EQ(Get(second, pledge::kTotal), 0.0);
      for (int i = 6; i < c.funds; ++i) ExpectEntry(second, pledge::kFundOffset + (i - 6) * entry::kSize, i);
      // The slot after the last entry is empty. With 11 funds that is the sixth slot, which the
      // five entries of an overflow record never reach.
      EXPECT_EQ(Get(second, pledge::FundField(entry::kFundId, c.funds - 6)), 0);
    }
    EXPECT_TRUE(LogLines().empty());
  }
}

TEST_F(PledgeConverterTest, TheSecondPledgeIdWrapsToOneAfterTheHighestId) {
  std::vector<std::uint8_t> top = v1::PackPledge(PledgeOf(storage::kHighestId, 8));
  ASSERT_TRUE(ConvertPledge(run(), v1::PackPledge(PledgeOf(1, 1))));
  ASSERT_TRUE(ConvertPledge(run(), top));
  AddSplitPledges(run());
  // Nothing lies above the highest ID, so the search restarts at 1; that is taken by the first
  // pledge stored here, which leaves 2.
  Record second = Read(storage::kPledge, 2);
  EXPECT_EQ(Get(second, pledge::kFundCount), 2);
  EXPECT_EQ(Get(second, pledge::kEnvelope), "E2147483");  // envelope numbers keep 8 characters
}

// The second pledge takes the first free ID counting up from the first pledge's, negative IDs
// included (0 is no ID), across a run of taken IDs, and from 1 on after the highest ID.
TEST_F(PledgeConverterTest, TheSecondPledgeTakesTheFirstFreeIdAboveTheFirst) {
  struct Case {
    std::int32_t first;
    std::vector<std::int32_t> taken;
    std::int32_t second;
  };
  const std::int32_t top = storage::kHighestId;
  // In the case of -2, the walk meets -1, passes over 0 and finds 1 free. In the case of top - 2,
  // it meets top - 1 and top, starts again at 1, and stops at 3 because 1 and 2 are taken.
  for (const Case& c : {Case{-13, {}, -12}, Case{-13, {-12, -11, -9}, -10}, Case{-2, {-1}, 1},
                        Case{5, {6, 7, 8, 10}, 9}, Case{5, {4, 3}, 6}, Case{top - 2, {top - 1, top, 1, 2}, 3},
                        Case{top - 1, {}, top}}) {
    SCOPED_TRACE(c.first);
    run_.reset();
    split_created_ = false;
    TearDown();
    SetUp();
    // One fund each, so these pledges only occupy IDs and the overflow file holds a single record,
    // that of `first`.
    for (std::int32_t id : c.taken) ASSERT_TRUE(ConvertPledge(run(), v1::PackPledge(PledgeOf(id, 1))));
    ASSERT_TRUE(ConvertPledge(run(), v1::PackPledge(PledgeOf(c.first, 9))));
    AddSplitPledges(run());
    ASSERT_TRUE(Has(storage::kPledge, c.second));
    EXPECT_EQ(Get(Read(storage::kPledge, c.second), pledge::kFundCount), 3);
  }
}

// Many second pledges among densely numbered first ones: each takes the first ID free at its
// turn above its first pledge's, past the second pledges added before it.
TEST_F(PledgeConverterTest, SecondPledgesOneAfterAnotherTakeTheFreeIdsInTurn) {
  const std::vector<std::int32_t> split = {-2, 1, 2, 4, 20};
  for (std::int32_t id : {-2, 1, 2, 3, 4, 5, 6, 20}) {
    const bool splits = std::find(split.begin(), split.end(), id) != split.end();
    ASSERT_TRUE(ConvertPledge(run(), v1::PackPledge(PledgeOf(id, splits ? 9 : 1))));
  }
  AddSplitPledges(run());
  EXPECT_EQ(run().counters[storage::kPledge].converted, 8 + 5);
  // Pledge 1 finds 2 to 6 taken and gets 7. Pledge 2 starts beyond that known run and gets 8, and
  // pledge 4 then gets 9. Pledge 20 lies outside the runs and simply gets 21.
  for (auto [first, second] : {std::pair{-2, -1}, std::pair{1, 7}, std::pair{2, 8}, std::pair{4, 9}, std::pair{20, 21}}) {
    SCOPED_TRACE(first);
    ASSERT_TRUE(Has(storage::kPledge, second));
    Record record = Read(storage::kPledge, second);
    EXPECT_EQ(Get(record, pledge::kFundCount), 3);
    // The copied envelope number shows which first pledge the second one came from.
    EXPECT_EQ(Get(record, pledge::kEnvelope), "E" + std::to_string(first));
  }
}

TEST_F(PledgeConverterTest, APledgeThatCannotBeStoredIsLoggedAndLeavesNoOverflow) {
  run().system_data.date_pattern = "dd/mm/yyyy";
  ds().set_archive(true);  // an archive data set refuses every new pledge
  // Eleven funds would leave an overflow record if the pledge were stored; the converter returns
  // before it gets that far.
  EXPECT_FALSE(ConvertPledge(run(), v1::PackPledge(PledgeOf(5, 11))));
  // The old text 02/01/1993 is read month first, as 1 February, and logged in the day-first
  // pattern of the system data.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Could NOT convert the Pledge record with Envelope # E5  Dated: 01/02/1993"});
  EXPECT_EQ(FileText(kSplitName).size(), 0u);
  EXPECT_EQ(run().counters[storage::kPledge].converted, 0);
}

// A version-1 pledge without an ID gets one from the data set; its overflow record carries that
// ID, so it neither ends the overflow file nor loses the pledges split after it.
TEST_F(PledgeConverterTest, APledgeWithoutAnIdIsSplitByTheIdItWasGiven) {
  ASSERT_TRUE(ConvertPledge(run(), v1::PackPledge(PledgeOf(3, 1))));
  ASSERT_TRUE(ConvertPledge(run(), v1::PackPledge(PledgeOf(0, 8))));
  ASSERT_TRUE(ConvertPledge(run(), v1::PackPledge(PledgeOf(10, 7))));
  std::string overflow = FileText(kSplitName);
  // Two records of 110 bytes: pledge 3 has one fund and adds none.
  ASSERT_EQ(overflow.size(), 220u);
  storage::ConstRecordBytes bytes(reinterpret_cast<const std::uint8_t*>(overflow.data()), overflow.size());
  std::int32_t given = Get(bytes, pledge_overflow::kPledgeId);
  EXPECT_NE(given, 0);
  EXPECT_EQ(Get(Read(storage::kPledge, given), pledge::kEnvelope), "E0");
  AddSplitPledges(run());
  // Three converted pledges and two second ones.
  EXPECT_EQ(run().counters[storage::kPledge].converted, 5);
  EXPECT_EQ(Get(Read(storage::kPledge, 11), pledge::kFundCount), 1);  // the second pledge of pledge 10
}

TEST_F(PledgeConverterTest, ACountAboveElevenIsDamageAndKeepsElevenEntries) {
  ASSERT_TRUE(ConvertPledge(run(), v1::PackPledge(PledgeOf(5, 13))));
  std::string overflow = FileText(kSplitName);
  ASSERT_EQ(overflow.size(), 110u);
  // Byte 4 is the overflow count: 13 is cut to 11 before the 6 entries of the first pledge are
  // taken off.
  EXPECT_EQ(static_cast<std::uint8_t>(overflow[4]), 5);
  AddSplitPledges(run());
  Record second = Read(storage::kPledge, 6);
  EXPECT_EQ(Get(second, pledge::kFundCount), 5);
  ExpectEntry(second, pledge::kFundOffset + 4 * entry::kSize, 10);
}

TEST_F(PledgeConverterTest, ARecordThatIsNotLiveIsIgnored) {
  std::vector<std::uint8_t> stored = v1::PackPledge(PledgeOf(5, 2));
  // Changing this byte is enough to make the record not live, so ConvertPledge gives up before it
  // stores or counts anything.
  stored[2] = 1;
  EXPECT_FALSE(ConvertPledge(run(), stored));
  EXPECT_FALSE(Has(storage::kPledge, 5));
  EXPECT_EQ(progress_.counter(), 0);
}

TEST_F(PledgeConverterTest, WithoutItsOwnOverflowFileTheSplitStepAddsNothing) {
  ASSERT_TRUE(ConvertPledge(run(), v1::PackPledge(PledgeOf(5, 9))));
  // The pledge above has already written its overflow record, so it is the cleared flag, not an
  // empty file, that makes the split step return at once.
  run().pledge_split_file.Close();
  run().pledge_split_open = false;  // as when PlgSplit.Rec could not be created
  AddSplitPledges(run());
  EXPECT_FALSE(Has(storage::kPledge, 6));
}

}  // namespace
}  // namespace kirva::conversion::testing
