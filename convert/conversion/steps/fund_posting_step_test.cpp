#include "convert/conversion/steps/fund_posting_step.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <tuple>

#include "common/day_number.h"
#include "convert/conversion/steps/money_rounding.h"
#include "convert/conversion/steps/money_test_support.h"
#include "convert/conversion/steps/payment_schedule.h"
#include "convert/conversion/steps/pledge_value.h"
#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion::testing {
namespace {

namespace contribution = storage::contribution;
namespace pledge = storage::pledge;
namespace entry = storage::pledge_fund;
namespace posting = storage::fund_posting;
using storage::Get;
using storage::Nth;
using storage::Set;

std::int32_t D(int year, int month, int day) { return DayNumber(year, month, day); }

// A posting reduced to the fields the tests compare. Amounts are compared exactly, without a
// tolerance, so a sum that was not rounded to the expected value fails. The stream operator makes
// a failed comparison readable.
struct Posting {
  std::int32_t member_id, fund_id, start, end;
  double given, pledged;
  friend bool operator==(const Posting&, const Posting&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Posting& p) {
    return out << "(" << p.member_id << ", " << p.fund_id << ", " << p.start << ".." << p.end << ", given " << p.given
               << ", pledged " << p.pledged << ")";
  }
};

struct FundLine {
  std::int32_t fund_id;
  double amount;
};

class FundPostingStepTest : public MoneyStepTest {
 protected:
  // Stores a contribution with the given fund lines. A `deposit_id` of 0 makes PostFunds pass over
  // the gift. The order of the lines matters, because posting stops at the first fund whose
  // posting year starts after the gift.
  void StoreGift(std::int32_t id, std::int32_t member_id, std::int32_t date, std::int32_t deposit_id,
                 std::vector<FundLine> lines) {
    Record gift = Make(storage::kContribution, id);
    Set(gift, contribution::kMemberId, member_id);
    Set(gift, contribution::kDate, date);
    Set(gift, contribution::kDepositId, deposit_id);
    Set(gift, contribution::kFundLineCount, static_cast<std::uint8_t>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Set(gift, Nth(contribution::kFundLineFundId, int(i), contribution::kFundLineStride), lines[i].fund_id);
      Set(gift, Nth(contribution::kFundLineAmount, int(i), contribution::kFundLineStride), lines[i].amount);
    }
    ASSERT_TRUE(ds().DsStore(gift, storage::kContribution));
  }
  // Stores a pledge with a single fund entry, at index 0. The `amount` is that of one payment, not
  // of the whole pledge.
  void StorePledge(std::int32_t id, std::int32_t member_id, std::int32_t fund_id, double amount, std::int32_t start,
                   std::int32_t end, std::uint8_t frequency) {
    Record record = Make(storage::kPledge, id);
    Set(record, pledge::kMemberId, member_id);
    Set(record, pledge::kFundCount, 1);
    Set(record, pledge::FundField(entry::kFundId, 0), fund_id);
    Set(record, pledge::FundField(entry::kPaymentAmount, 0), amount);
    Set(record, pledge::FundField(entry::kStartDate, 0), start);
    Set(record, pledge::FundField(entry::kEndDate, 0), end);
    Set(record, pledge::FundField(entry::kFrequency, 0), frequency);
    ASSERT_TRUE(ds().DsStore(record, storage::kPledge));
  }
  // Reads the postings through key 1 and not by record number, so the result does not depend on
  // the order in which they were stored.
  std::vector<Posting> Postings() {
    std::vector<Posting> all;
    std::string key;
    std::int32_t record_number = 0;
    for (bool more = ds().DsFirst(storage::kFundPosting, 1, key, record_number); more;
         more = ds().DsNext(storage::kFundPosting, 1, key, record_number)) {
      Record record{};
      EXPECT_TRUE(ds().DsReadAt(record, storage::kFundPosting, record_number));
      all.push_back({Get(record, posting::kMemberId), Get(record, posting::kFundId), Get(record, posting::kPeriodStart),
                     Get(record, posting::kPeriodEnd), Get(record, posting::kGiven), Get(record, posting::kPledged)});
    }
    return all;
  }
};

TEST_F(FundPostingStepTest, GiftsAndPledgesArePostedPerMemberFundAndPeriod) {
  StoreFund(1, kMonthly, D(1993, 1, 1));
  StoreFund(2, kYearly, D(1993, 7, 1));
  StoreGift(1, 7, D(1993, 3, 15), 40, {{1, 25.0}, {2, 10.0}});  // fund 2's year starts later: not posted
  // Together with the 25.00 of the first gift this makes 30.005, which is expected as 30.01.
  StoreGift(2, 7, D(1993, 3, 20), 40, {{1, 5.005}});
  StoreGift(3, 8, D(1993, 3, 20), 0, {{1, 99.0}});              // not deposited
  StoreGift(4, 8, D(1993, 8, 5), 40, {{2, 0.0}, {1, 7.0}});     // an amount of 0 makes no posting
  StoreGift(5, 9, D(1993, 2, 1), 40, {{2, 50.0}, {1, 3.0}});    // stops at fund 2: nothing posted
  // Weekly from Monday 1 March through 25 April: five payments in March, three in April.
  StorePledge(1, 7, 1, 10.0, D(1993, 3, 1), D(1993, 4, 25), kWeekly);
  // An entry lacking either date is left before its fund is looked up, so member 9 gets no pledged
  // amount.
  StorePledge(2, 9, 1, 10.0, kNoDate, D(1993, 4, 25), kWeekly);  // no dates, no payments
  PostFunds(run());

  const std::int32_t mar1 = D(1993, 3, 1), mar31 = D(1993, 3, 31), apr1 = D(1993, 4, 1), apr30 = D(1993, 4, 30);
  const std::int32_t aug1 = D(1993, 8, 1), aug31 = D(1993, 8, 31);
  // Member 0's rows repeat those of members 7 and 8, as no two members share a fund and period
  // here. The five March payments of 10 give 50, those of 5, 12 and 19 April give 30. Member 9 has
  // no row: the only gift stopped at its first line and the only pledge has no dates.
  EXPECT_EQ(Postings(), (std::vector<Posting>{
                            {0, 1, mar1, mar31, 30.01, 50.0},
                            {0, 1, apr1, apr30, 0.0, 30.0},
                            {0, 1, aug1, aug31, 7.0, 0.0},
                            {7, 1, mar1, mar31, 30.01, 50.0},
                            {7, 1, apr1, apr30, 0.0, 30.0},
                            {8, 1, aug1, aug31, 7.0, 0.0},
                        }));
  EXPECT_TRUE(LogLines().empty());
  EXPECT_EQ(screen_.rows().back(), "Modifying Fund Posting data into version 2 structures. SUCCESSFUL!");
}

TEST_F(FundPostingStepTest, PostingPeriodsOfTheFund) {
  struct Case {
    const char* what;
    std::uint8_t period;
    std::int32_t year_start;
    std::int32_t date;
    std::int32_t start, end;
  };
  // The weekly grid runs from Friday 1 January, and its tenth step is 12 March, the start of the
  // week holding the 17th. For months from the 31st, the third step is cut to 30 April; the end is
  // one month on from that day, less one day, hence 29 May.
  const Case cases[] = {
      {"daily", kDaily, D(1993, 1, 1), D(1993, 3, 17), D(1993, 3, 17), D(1993, 3, 17)},
      {"weekly from a Friday", kWeekly, D(1993, 1, 1), D(1993, 3, 17), D(1993, 3, 12), D(1993, 3, 18)},
      {"quarterly", kQuarterly, D(1993, 1, 1), D(1993, 5, 17), D(1993, 4, 1), D(1993, 6, 30)},
      {"months from the 15th, the day before one", kMonthly, D(1993, 1, 15), D(1993, 4, 14), D(1993, 3, 15),
       D(1993, 4, 14)},
      {"months from the 31st, at the end of April", kMonthly, D(1993, 1, 31), D(1993, 4, 30), D(1993, 4, 30),
       D(1993, 5, 29)},
      {"a fiscal year", kYearly, D(1992, 7, 1), D(1993, 5, 17), D(1992, 7, 1), D(1993, 6, 30)},
      {"once counts as yearly", kOnce, D(1992, 7, 1), D(1993, 8, 17), D(1993, 7, 1), D(1994, 6, 30)},
  };
  std::int32_t id = 1;
  for (const Case& c : cases) {
    StoreFund(id, c.period, c.year_start);
    // Each case has a fund and a member of its own, so no two cases add to the same posting.
    StoreGift(id, 100 + id, c.date, 40, {{id, 1.0}});
    ++id;
  }
  PostFunds(run());
  std::vector<Posting> postings = Postings();
  ASSERT_EQ(postings.size(), 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Seven cases give fourteen postings: seven for member 0, one per fund, then one each for
    // members 101 to 107. Adding the number of cases to the index skips the first group.
    const Posting& member = postings[std::size(cases) + i];  // member 0's come first
    EXPECT_EQ(member.member_id, 101 + int(i)) << cases[i].what;
    EXPECT_EQ(member.start, cases[i].start) << cases[i].what;
    EXPECT_EQ(member.end, cases[i].end) << cases[i].what;
  }
}

TEST_F(FundPostingStepTest, PledgesArePostedAlsoWithoutContributions) {
  StoreFund(1, kQuarterly, D(1993, 1, 1));
  StorePledge(1, 7, 1, 100.0, D(1993, 1, 15), D(1993, 12, 31), kMonthly);
  PostFunds(run());
  // The pledge walk is given its own message only when contributions were found, so a single line
  // is expected.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"No CONTRIBUTIONS were found in the data set"});
  std::vector<Posting> postings = Postings();
  // Four quarters, each posted for member 7 and for member 0. Three monthly payments of 100 fall
  // in each quarter, which gives the 300 checked below.
  ASSERT_EQ(postings.size(), 8u);
  for (const Posting& p : postings) EXPECT_EQ(p.pledged, 300.0) << p;
  // Index 3 is the last of member 0's four quarters.
  EXPECT_EQ(postings[3], (Posting{0, 1, D(1993, 10, 1), D(1993, 12, 31), 0.0, 300.0}));
}

// Each payment of a pledge entry is posted once, in the period that holds it, also when the
// entry starts before the fund's posting year or on a weekend: the postings add up to the value
// the pledge step gives the entry.
TEST_F(FundPostingStepTest, EveryPaymentIsPostedOnce) {
  StoreFund(1, kMonthly, D(1993, 1, 1));
  StoreFund(2, kWeekly, D(1993, 1, 1));  // weeks from Friday to Thursday
  // This gift makes postings for members 9 and 0 only, which the filter below drops.
  StoreGift(1, 9, D(1993, 1, 5), 40, {{1, 1.0}});
  // Monthly from 15 November 1992: 15 December (the grid point of the posting year) and 15 January
  // fall in January's period, then 15 February and 15 March.
  StorePledge(1, 7, 1, 10.0, D(1992, 11, 15), D(1993, 3, 31), kMonthly);
  // Business days from Saturday 6 March: Monday to Thursday, then Friday 12 to Thursday 18.
  StorePledge(2, 8, 2, 1.0, D(1993, 3, 6), D(1993, 3, 18), kBusinessDaily);
  PostFunds(run());
  std::vector<Posting> postings = Postings();
  std::vector<Posting> members;
  for (const Posting& p : postings) {
    if (p.member_id == 7 || p.member_id == 8) members.push_back(p);
  }
  // The payments of 15 December and 15 January make the 20 of the first row, though the entry
  // starts in November: no posting begins before the fund's posting year. The weekend start moves
  // to Monday 8 March, so the first week holds 4 payments and the second holds the 12th and the
  // 15th to 18th.
  EXPECT_EQ(members, (std::vector<Posting>{
                         {7, 1, D(1993, 1, 1), D(1993, 1, 31), 0.0, 20.0},
                         {7, 1, D(1993, 2, 1), D(1993, 2, 28), 0.0, 10.0},
                         {7, 1, D(1993, 3, 1), D(1993, 3, 31), 0.0, 10.0},
                         {8, 2, D(1993, 3, 5), D(1993, 3, 11), 0.0, 4.0},
                         {8, 2, D(1993, 3, 12), D(1993, 3, 18), 0.0, 5.0},
                     }));
  FundCache funds(ds());
  // The value must equal the sum of the rows above: 20 + 10 + 10 here, and 4 + 5 for the other
  // entry. A payment posted twice or left out would show as a difference.
  EXPECT_EQ(ValueOfEntry({1, 10.0, D(1992, 11, 15), D(1993, 3, 31), kMonthly}, funds).value, 40.0);
  EXPECT_EQ(ValueOfEntry({2, 1.0, D(1993, 3, 6), D(1993, 3, 18), kBusinessDaily}, funds).value, 9.0);
}

// Payments further apart than the fund's posting periods: each one in the period that holds it,
// the periods between them left without postings.
TEST_F(FundPostingStepTest, PaymentsSparserThanThePeriods) {
  StoreFund(1, kDaily, D(1993, 1, 1));
  StoreFund(2, kWeekly, D(1993, 1, 1));  // weeks from Friday to Thursday
  StoreFund(3, kDaily, D(1993, 7, 1));
  StoreGift(1, 9, D(1993, 1, 5), 40, {{1, 1.0}});
  // Each month from the date before: 31 January, then the 28th.
  StorePledge(1, 7, 1, 10.0, D(1993, 1, 31), D(1993, 5, 15), kMonthly);
  // From before the posting year: every two weeks on its grid from 1 January, by whole weeks (the
  // four days from 26 February hold none).
  StorePledge(2, 8, 2, 5.0, D(1992, 12, 4), D(1993, 3, 1), kTwoWeekly);
  // Yearly from March 1992: the payment of 1993 falls in the first period of the posting year.
  StorePledge(3, 6, 3, 100.0, D(1992, 3, 15), D(1995, 1, 1), kYearly);
  PostFunds(run());
  std::vector<Posting> members;
  for (const Posting& p : Postings()) {
    if (p.member_id != 0 && p.member_id != 9) members.push_back(p);
  }
  auto day = [](int year, int month, int d) { return Posting{0, 0, D(year, month, d), D(year, month, d), 0.0, 0.0}; };
  std::vector<Posting> expected;
  for (Posting p : {day(1993, 7, 1), day(1994, 3, 15)}) expected.push_back({6, 3, p.start, p.end, 0.0, 100.0});
  for (Posting p : {day(1993, 1, 31), day(1993, 2, 28), day(1993, 3, 28), day(1993, 4, 28)}) {
    expected.push_back({7, 1, p.start, p.end, 0.0, 10.0});
  }
  for (int week : {0, 2, 4, 6}) expected.push_back({8, 2, D(1993, 1, 1) + 7 * week, D(1993, 1, 7) + 7 * week, 0.0, 5.0});
  EXPECT_EQ(members, expected);
}

// A pledge entry is posted for its member through all its periods, then for member 0: also an
// entry of many periods (daily ones through most of a year).
TEST_F(FundPostingStepTest, APledgeEntryIsPostedForItsMemberFirst) {
  StoreFund(1, kMonthly, D(1993, 1, 1));
  StoreFund(2, kDaily, D(1993, 1, 1));
  StoreGift(1, 7, D(1993, 1, 5), 40, {{1, 1.0}});
  StorePledge(1, 7, 1, 10.0, D(1993, 3, 1), D(1993, 4, 25), kWeekly);
  StorePledge(2, 8, 2, 1.0, D(1993, 2, 1), D(1993, 11, 30), kDaily);
  PostFunds(run());
  auto record_number = [&](std::int32_t member_id, std::int32_t fund_id, std::int32_t period_start) {
    std::string key;
    storage::AppendS4(key, member_id);
    storage::AppendS4(key, fund_id);
    storage::AppendS4(key, period_start);
    std::int32_t number = 0;
    EXPECT_TRUE(ds().DsFindExact(storage::kFundPosting, 1, key, number)) << member_id << " " << period_start;
    return number;
  };
  std::int32_t member_april = record_number(7, 1, D(1993, 4, 1));
  std::int32_t all_march = record_number(0, 1, D(1993, 3, 1));
  EXPECT_LT(record_number(7, 1, D(1993, 3, 1)), member_april);
  EXPECT_LT(member_april, all_march);
  EXPECT_LT(all_march, record_number(0, 1, D(1993, 4, 1)));

  std::int32_t previous = 0;
  for (std::int32_t member_id : {8, 0}) {
    for (std::int32_t day = D(1993, 2, 1); day <= D(1993, 11, 30); ++day) {
      std::int32_t number = record_number(member_id, 2, day);
      ASSERT_LT(previous, number) << member_id << " " << day;
      previous = number;
    }
  }
  int daily = 0;
  for (const Posting& p : Postings()) {
    if (p.fund_id != 2) continue;
    ++daily;
    EXPECT_EQ(p.pledged, 1.0) << p;
    EXPECT_EQ(p.end, p.start) << p;
  }
  EXPECT_EQ(daily, 2 * (D(1993, 11, 30) - D(1993, 2, 1) + 1));
}

// The pledged amounts of random pledge entries against the plain schedule: every period of the
// fund's grid from the entry's start, its payments counted one period after the other. The step
// passes over periods without payments and reuses an entry's periods for member 0; what it
// posts must be what the plain schedule posts.
TEST_F(FundPostingStepTest, PledgesPostWhatThePlainScheduleGives) {
  struct Fund {
    std::uint8_t period;
    std::int32_t year_start;
  };
  std::mt19937 random(20270103);
  auto pick = [&](std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(random);
  };
  std::map<std::int32_t, Fund> funds;
  for (std::int32_t id = 1; id <= 12; ++id) {
    // Codes 1..10, and two funds of a code that posts nothing.
    Fund fund{static_cast<std::uint8_t>(id <= 10 ? id : (id == 11 ? 0 : kNoFrequency)), D(1992, 1, 1) + pick(0, 900)};
    funds[id] = fund;
    StoreFund(id, fund.period, fund.year_start);
  }
  using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;  // member, fund, period start
  std::map<Key, Posting> expected;
  auto add = [&](std::int32_t member_id, std::int32_t fund_id, std::int32_t start, std::int32_t end, double amount) {
    auto [at, added] = expected.try_emplace(Key{member_id, fund_id, start}, Posting{member_id, fund_id, start, end, 0.0, 0.0});
    AddMoney(at->second.pledged, amount);
  };
  for (std::int32_t id = 1; id <= 400; ++id) {
    const std::int32_t member_id = pick(1, 40);
    const std::int32_t fund_id = pick(1, 12);
    const double payment = pick(1, 4000) / 100.0;
    const std::int32_t start = D(1991, 6, 1) + pick(0, 1500);
    const std::int32_t end = start + pick(0, 500);
    const auto frequency = static_cast<std::uint8_t>(pick(0, kNoFrequency));
    StorePledge(id, member_id, fund_id, payment, start, end, frequency);
    // The plain schedule, for the member and then for member 0.
    const Fund& fund = funds[fund_id];
    int period = fund.period;
    if (period == 0 || period == kNoFrequency) continue;
    std::int32_t first_period = AlignToPeriod(fund.year_start, start, period);
    std::int32_t bound = end;
    if (period == kOnce) {
      period = kYearly;
      first_period = fund.year_start;
      bound = fund.year_start;
    }
    for (std::int32_t member : {member_id, 0}) {
      std::int32_t payment_date = start;
      std::int32_t period_start = first_period;
      for (std::int32_t k = 1;; ++k) {
        std::int32_t next = Advance(first_period, period, k);
        if (next <= period_start) break;
        std::int32_t payments = CountPayments(payment_date, std::min(next - 1, bound), frequency, fund.year_start);
        payment_date = Advance(FirstCountedPayment(payment_date, frequency, fund.year_start), frequency, payments);
        if (payments != 0) add(member, fund_id, period_start, period > kBusinessDaily ? next - 1 : period_start, payments * payment);
        period_start = next;
        if (payment_date > bound || frequency == kOnce || next > bound) break;
      }
    }
  }
  PostFunds(run());
  std::vector<Posting> wanted;
  for (const auto& [key, posting] : expected) wanted.push_back(posting);
  const std::vector<Posting> posted = Postings();
  ASSERT_EQ(posted.size(), wanted.size());
  EXPECT_GT(wanted.size(), 2000u);  // the random entries reach many periods of every kind
  for (std::size_t i = 0; i < posted.size(); ++i) ASSERT_EQ(posted[i], wanted[i]) << i;
}

TEST_F(FundPostingStepTest, NothingToPost) {
  PostFunds(run());
  // Neither kind of record exists, yet only the missing contributions are logged; the pledge walk
  // then has an empty message.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"No CONTRIBUTIONS were found in the data set"});
  EXPECT_TRUE(Postings().empty());
  // An empty data set still ends the step as successful.
  EXPECT_EQ(screen_.rows(), std::vector<std::string>{"Modifying Fund Posting data into version 2 structures. SUCCESSFUL!"});
}

TEST_F(FundPostingStepTest, ContributionsWithoutPledges) {
  StoreFund(1, kMonthly, D(1993, 1, 1));
  StoreGift(1, 7, D(1993, 3, 15), 40, {{1, 25.0}});
  PostFunds(run());
  // With contributions found, the missing pledges are reported.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"No PLEDGES were found in the data set"});
  EXPECT_EQ(Postings().size(), 2u);
}

TEST_F(FundPostingStepTest, APostingLeftWithoutAmountsIsDeleted) {
  PostingBook book(ds());
  book.Add(7, 1, D(1993, 3, 1), D(1993, 3, 31), PostingAmount::kGiven, 5.0);
  // The period end is not part of the key, so this amount joins the posting above, and the end of
  // 31 March given first stays.
  book.Add(7, 1, D(1993, 3, 1), D(1993, 9, 9), PostingAmount::kPledged, 2.0);
  book.Flush();
  EXPECT_EQ(Postings(), (std::vector<Posting>{{7, 1, D(1993, 3, 1), D(1993, 3, 31), 5.0, 2.0}}));
  // Taking back the 5 leaves the posting alive, as 2 is still pledged; the next addition brings
  // both amounts to 0. The posting is then gone from the data set without a Flush, and the book no
  // longer holds it.
  book.Add(7, 1, D(1993, 3, 1), D(1993, 3, 31), PostingAmount::kGiven, -5.0);
  book.Add(7, 1, D(1993, 3, 1), D(1993, 3, 31), PostingAmount::kPledged, -2.0);
  EXPECT_TRUE(Postings().empty());
  EXPECT_EQ(book.held(), 0u);
}

struct Addition {
  std::int32_t member_id, fund_id, period;
  PostingAmount which;
  double amount;
};

class PostingBookTest : public FundPostingStepTest {
 protected:
  // The bytes of the four data files that the additions leave on a new data set.
  std::vector<std::vector<std::uint8_t>> DataFilesAfter(const std::vector<Addition>& additions,
                                                        const std::function<void(const Addition&)>& add,
                                                        const std::function<void()>& end) {
    Close();
    for (int file = 1; file <= 4; ++file) {
      std::filesystem::remove(Host("KIRVA_" + std::to_string(file) + ".DAT"));
      std::filesystem::remove(Host("KIRVA_" + std::to_string(file) + ".IDX"));
    }
    Open();
    for (const Addition& a : additions) add(a);
    end();
    Close();
    std::vector<std::vector<std::uint8_t>> files;
    for (int file = 1; file <= 4; ++file) files.push_back(Bytes("KIRVA_" + std::to_string(file) + ".DAT"));
    return files;
  }
  // Every addition looked up, read and stored (or deleted) at once.
  std::vector<std::vector<std::uint8_t>> StoredAtOnce(const std::vector<Addition>& additions) {
    return DataFilesAfter(
        additions,
        [&](const Addition& a) {
          std::string key;
          storage::AppendS4(key, a.member_id);
          storage::AppendS4(key, a.fund_id);
          storage::AppendS4(key, D(1993, a.period, 1));
          Record record{};
          std::int32_t number = 0;
          bool exists = ds().DsFindExact(storage::kFundPosting, 1, key, number) &&
                        ds().DsReadAt(record, storage::kFundPosting, number);
          if (!exists) {
            number = 0;
            record = Make(storage::kFundPosting);
            Set(record, posting::kMemberId, a.member_id);
            Set(record, posting::kFundId, a.fund_id);
            Set(record, posting::kPeriodStart, D(1993, a.period, 1));
            Set(record, posting::kPeriodEnd, D(1993, a.period, 28));
          }
          storage::MoneyField field = a.which == PostingAmount::kGiven ? posting::kGiven : posting::kPledged;
          double sum = Get(record, field);
          AddMoney(sum, a.amount);
          Set(record, field, sum);
          if (Get(record, posting::kGiven) == 0 && Get(record, posting::kPledged) == 0) {
            if (exists) {
              ASSERT_TRUE(ds().DsDelete(record, storage::kFundPosting, number));
            }
            return;
          }
          ASSERT_TRUE(ds().DsStoreAt(record, storage::kFundPosting, number));
        },
        [] {});
  }
  // The additions through books of the capacity; with `handover`, a second book takes over
  // halfway and finds the postings the first one wrote.
  std::vector<std::vector<std::uint8_t>> StoredThroughBooks(const std::vector<Addition>& additions,
                                                            std::size_t capacity, bool handover) {
    std::unique_ptr<PostingBook> book;
    return DataFilesAfter(
        additions,
        [&](const Addition& a) {
          if (handover && &a == &additions[additions.size() / 2]) book.reset();
          if (book == nullptr) book = std::make_unique<PostingBook>(ds(), capacity);
          book->Add(a.member_id, a.fund_id, D(1993, a.period, 1), D(1993, a.period, 28), a.which, a.amount);
        },
        [&] { book.reset(); });
  }
};

// The postings held in memory leave the data set as storing every addition at once would: the
// same postings in the same slots, and a freed slot with the bytes last stored in it, whether a
// posting stays held or is written back and read again in between, or was there before the book.
TEST_F(PostingBookTest, HeldPostingsEndAsPostingsStoredAtOnce) {
  const std::vector<Addition> additions = {
      {7, 1, 1, PostingAmount::kGiven, 5.0},   {0, 1, 1, PostingAmount::kGiven, 5.0},
      {8, 1, 1, PostingAmount::kGiven, 2.5},   {0, 1, 1, PostingAmount::kGiven, 2.5},
      {7, 2, 1, PostingAmount::kPledged, 1.0}, {7, 1, 1, PostingAmount::kGiven, -5.0},  // deleted
      {9, 1, 2, PostingAmount::kGiven, 0.0},                                           // never written
      {9, 1, 2, PostingAmount::kGiven, 4.0},   {7, 1, 1, PostingAmount::kPledged, 3.0},  // the freed slot
      {8, 1, 1, PostingAmount::kGiven, 1.25},  {0, 1, 1, PostingAmount::kGiven, -7.5},  // deleted after changes
      {7, 2, 1, PostingAmount::kPledged, 2.0}, {0, 2, 2, PostingAmount::kPledged, 6.0},
  };
  auto at_once = StoredAtOnce(additions);
  ASSERT_EQ(at_once.size(), 4u);
  for (std::size_t capacity : {std::size_t{1}, std::size_t{2}, std::size_t{3}, PostingBook::kDefaultCapacity}) {
    EXPECT_TRUE(StoredThroughBooks(additions, capacity, true) == at_once) << "capacity " << capacity;
  }
}

// Many postings coming and going through a book much smaller than they are: held ones found
// again after others were written back or deleted around them.
TEST_F(PostingBookTest, ManyPostingsThroughASmallBook) {
  std::vector<Addition> additions;
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::int32_t>((seed >> 16) % below);
  };
  for (int i = 0; i < 3000; ++i) {
    // Amounts of +-1 and +-2 bring postings back to 0 often: deleted, and later added again.
    double amount = (next(2) == 0 ? 1.0 : 2.0) * (next(2) == 0 ? 1 : -1);
    additions.push_back({next(40), 1 + next(3), 1 + next(12), next(4) == 0 ? PostingAmount::kPledged
                                                                           : PostingAmount::kGiven,
                         amount});
  }
  auto at_once = StoredAtOnce(additions);
  for (std::size_t capacity : {std::size_t{7}, std::size_t{64}, PostingBook::kDefaultCapacity}) {
    EXPECT_TRUE(StoredThroughBooks(additions, capacity, false) == at_once) << "capacity " << capacity;
  }
}

}  // namespace
}  // namespace kirva::conversion::testing
