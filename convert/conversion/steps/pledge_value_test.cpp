/*
 * Checks the pricing of single entries, the recalculation of a whole pledge record and the fund
 * cache that both depend on. Funds are stored first and then reached through a FundCache, so the
 * posting terms come from the data set as they do in the conversion. The expected values are
 * exact, because amounts are rounded to cents before they are compared.
 */
#include "convert/conversion/steps/pledge_value.h"

#include <gtest/gtest.h>

#include "common/day_number.h"
#include "convert/conversion/steps/money_test_support.h"
#include "convert/conversion/steps/payment_schedule.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion::testing {
namespace {

namespace pledge = storage::pledge;
namespace entry = storage::pledge_fund;
using storage::Get;
using storage::Set;

std::int32_t D(int year, int month, int day) { return DayNumber(year, month, day); }

using PledgeValueTest = MoneyStepTest;

TEST_F(PledgeValueTest, AWeeklyPledgeOverAYearEndsWithThePostingPeriodOfItsLastPayment) {
  const std::int32_t start = D(1993, 3, 1);  // a Monday; the 52nd payment is 21 February 1994
  struct Case {
    std::uint8_t period;
    std::int32_t adjusted_end;
  };
  // The same 52 payments under different posting periods: the value stays 520.00, and the end
  // moves to the last day of the period that holds 21 February 1994.
  const Case cases[] = {
      {kDaily, D(1994, 2, 21)},
      {kWeekly, D(1994, 2, 24)},   // weeks from Friday 1 January 1993
      {kMonthly, D(1994, 2, 28)},
      {kQuarterly, D(1994, 3, 31)},
      {kYearly, D(1994, 12, 31)},
      {kOnce, D(1994, 12, 31)},    // counts as yearly
  };
  FundCache funds(ds());
  // A new fund ID for each case, so that the terms cached for an earlier case cannot answer for
  // this one.
  std::int32_t fund_id = 1;
  for (const Case& c : cases) {
    StoreFund(fund_id, c.period, D(1993, 1, 1));
    EntryValue value = ValueOfEntry({fund_id, 10.0, start, start + 363, kWeekly}, funds);
    // The cast makes a failure print the code as a number; a std::uint8_t would be printed as a
    // character.
    EXPECT_EQ(value.value, 520.0) << int(c.period);
    EXPECT_EQ(value.adjusted_end, c.adjusted_end) << int(c.period);
    ++fund_id;
  }
}

TEST_F(PledgeValueTest, EntryValues) {
  StoreFund(1, kMonthly, D(1993, 1, 1));
  StoreFund(2, kMonthly, kNoDate);  // no posting-year start: counted from day 0
  FundCache funds(ds());
  struct Case {
    const char* what;
    PledgeEntry entry;
    double value;
    std::int32_t adjusted_end;
  };
  // Fund 9 is not stored, so it counts from day 0 with daily posting and its end is the day of the
  // last payment. From Saturday 2 January 1993 the business days are 4 to 8, 11 and 12 January,
  // which makes 7. From November 1992 to March 1993 just the three payments inside the posting
  // year count, so 3 * 5.00 = 15.00.
  const Case cases[] = {
      {"no start date", {1, 10.0, kNoDate, D(1993, 6, 30), kWeekly}, 0.0, D(1993, 6, 30)},
      {"no end date", {1, 10.0, D(1993, 1, 1), kNoDate, kWeekly}, 0.0, kNoDate},
      {"one payment", {1, 33.335, D(1993, 1, 15), D(1993, 12, 31), kOnce}, 33.34, D(1993, 1, 31)},
      {"monthly, a third of a cent", {1, 10.0 / 3, D(1993, 1, 1), D(1993, 12, 31), kMonthly}, 40.0, D(1993, 12, 31)},
      {"from before the posting year", {1, 5.0, D(1992, 11, 1), D(1993, 3, 31), kMonthly}, 15.0, D(1993, 3, 31)},
      {"a fund that is not there", {9, 5.0, D(1993, 1, 4), D(1993, 1, 8), kBusinessDaily}, 25.0, D(1993, 1, 8)},
      {"a fund without a posting-year start", {2, 5.0, D(1993, 1, 10), D(1993, 3, 9), kMonthly}, 10.0, D(1993, 2, 28)},
      {"business days from a Saturday", {9, 1.0, D(1993, 1, 2), D(1993, 1, 12), kBusinessDaily}, 7.0, D(1993, 1, 12)},
  };
  for (const Case& c : cases) {
    EntryValue value = ValueOfEntry(c.entry, funds);
    EXPECT_EQ(value.value, c.value) << c.what;
    EXPECT_EQ(value.adjusted_end, c.adjusted_end) << c.what;
  }
}

TEST_F(PledgeValueTest, RecalculationCountsEntriesInUseAndSpansTheirDates) {
  StoreFund(1, kMonthly, D(1993, 1, 1));
  FundCache funds(ds());
  Record record = Make(storage::kPledge, 3);
  auto put = [&](int i, std::int32_t fund, double amount, std::int32_t start, std::int32_t end, std::uint8_t frequency) {
    Set(record, pledge::FundField(entry::kFundId, i), fund);
    Set(record, pledge::FundField(entry::kPaymentAmount, i), amount);
    Set(record, pledge::FundField(entry::kStartDate, i), start);
    Set(record, pledge::FundField(entry::kEndDate, i), end);
    Set(record, pledge::FundField(entry::kFrequency, i), frequency);
  };
  put(0, 1, 10.0, D(1993, 2, 1), D(1993, 7, 15), kMonthly);   // 6 payments, ends with July
  put(1, 1, 0.0, D(1993, 1, 20), D(1993, 9, 9), kMonthly);    // in use, no value, ends as it is
  put(2, 0, 0.0, D(1990, 1, 1), D(1999, 1, 1), kMonthly);     // not in use
  put(3, 0, 0.005, D(1993, 3, 1), D(1993, 3, 1), kOnce);      // in use by its amount alone
  // A stale total, to show that the recalculation replaces it and does not add to it.
  Set(record, pledge::kTotal, 1234.0);
  RecalculatePledge(record, funds);
  EXPECT_EQ(Get(record, pledge::kFundCount), 3);
  // Six payments of 10.00 from the first entry, plus 0.005 rounded up to 0.01 from the last.
  EXPECT_EQ(Get(record, pledge::kTotal), 60.01);
  // Both dates come from the entry without an amount. Had the unused entry been counted, the span
  // would run from 1990 to 1999.
  EXPECT_EQ(Get(record, pledge::kEarliestStart), D(1993, 1, 20));
  EXPECT_EQ(Get(record, pledge::kLatestEnd), D(1993, 9, 9));

  // With no entry in use the two dates keep their starting values.
  Record empty = Make(storage::kPledge, 4);
  RecalculatePledge(empty, funds);
  EXPECT_EQ(Get(empty, pledge::kFundCount), 0);
  EXPECT_EQ(Get(empty, pledge::kTotal), 0.0);
  EXPECT_EQ(Get(empty, pledge::kEarliestStart), kLastDayNumber);
  EXPECT_EQ(Get(empty, pledge::kLatestEnd), 0);
}

TEST_F(PledgeValueTest, TheFundCacheKeepsThirtyFunds) {
  // Each fund's posting year starts on a different day, so terms mixed up between funds would
  // show.
  for (std::int32_t id = 1; id <= 31; ++id) StoreFund(id, kQuarterly, D(1993, 1, 1) + id);
  FundCache funds(ds());
  // One fund more than the cache is meant to keep: the terms must stay right while the size stops
  // at the capacity.
  for (std::int32_t id = 1; id <= 31; ++id) EXPECT_EQ(funds.LookUp(id).posting_year_start, D(1993, 1, 1) + id);
  EXPECT_EQ(funds.size(), FundCache::kCapacity);
  EXPECT_EQ(funds.LookUp(31).posting_period, kQuarterly);  // read again, still right
  // An unknown fund gives usable terms rather than an error; ValueOfEntry relies on this for
  // entries whose fund is missing.
  FundTerms missing = funds.LookUp(77);
  EXPECT_EQ(missing.posting_year_start, 0);
  EXPECT_EQ(missing.posting_period, kDaily);
}

}  // namespace
}  // namespace kirva::conversion::testing
