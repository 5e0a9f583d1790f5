#include "convert/conversion/steps/fund_posting_step.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/day_number.h"
#include "convert/conversion/steps/money_rounding.h"
#include "convert/conversion/steps/payment_schedule.h"
#include "convert/conversion/steps/pledge_value.h"
#include "convert/conversion/steps/record_visit.h"
#include "convert/storage/data_set/record_keys.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace contribution = storage::contribution;
namespace pledge = storage::pledge;
using storage::Get;
using storage::Nth;

void AddForMemberAndAll(PostingBook& postings, std::int32_t member_id, std::int32_t fund_id,
                        std::int32_t period_start, std::int32_t period_end, PostingAmount which, double amount) {
  postings.Add(member_id, fund_id, period_start, period_end, which, amount);
  postings.Add(0, fund_id, period_start, period_end, which, amount);
}

// One pledge entry's payments, period by period of the fund: visit(period start, period end,
// amount) for every period that holds payments, in period order.
template <typename Visit>
void VisitPledgePeriods(const FundTerms& terms, const PledgeEntry& entry, Visit&& visit) {
  int period = terms.posting_period;
  if (period == 0 || period == kNoFrequency) return;
  std::int32_t first_period = 0;
  std::int32_t bound = 0;
  if (period == kOnce) {
    period = kYearly;
    first_period = terms.posting_year_start;
    bound = terms.posting_year_start;
  } else {
    first_period = AlignToPeriod(terms.posting_year_start, entry.start, period);
    bound = entry.end;
  }
  const AdvanceGrid periods(first_period, period);
  // A payment date in the posting year (not for business days, not once) stays as it is while
  // the periods before it go by without payments: those periods need no counting, and on a grid
  // of whole days they are passed over at once.
  const bool stays_between_payments = entry.frequency != kBusinessDaily && entry.frequency != kOnce;
  std::int32_t payment_date = entry.start;
  std::int32_t period_start = first_period;
  for (std::int32_t k = 1;; ++k) {
    std::int32_t next = periods.At(k);
    // A period grid that cannot go on (the end of the calendar) ends the entry.
    if (next <= period_start) break;
    if (next <= payment_date && stays_between_payments && payment_date >= terms.posting_year_start &&
        payment_date <= bound) {
      k = std::max(k, periods.StepsNotAfter(payment_date));
      period_start = periods.At(k);
      continue;
    }
    std::int32_t last = std::min(next - 1, bound);
    std::int32_t payments = CountPayments(payment_date, last, entry.frequency, terms.posting_year_start);
    // The next payment follows the ones just counted, which begin at the first counted payment
    // (on the posting year's grid, or the Monday of a weekend start), so none is counted twice.
    payment_date = Advance(FirstCountedPayment(payment_date, entry.frequency, terms.posting_year_start),
                           entry.frequency, payments);
    if (payments != 0) {
      std::int32_t period_end = period > kBusinessDaily ? next - 1 : period_start;
      visit(period_start, period_end, payments * entry.payment);
    }
    period_start = next;
    if (payment_date > bound || entry.frequency == kOnce || next > bound) break;
  }
}

struct PeriodAmount {
  std::int32_t period_start, period_end;
  double amount;
};

// One pledge entry's payments for its member through all the periods, then for member 0. The
// periods are worked out once and kept for member 0; an entry with more periods than are kept
// (daily periods over years) has them worked out again.
void PostPledgeEntry(PostingBook& postings, FundCache& funds, std::int32_t member_id, const PledgeEntry& entry) {
  // An entry without dates has no payments (its value is 0 too).
  if (entry.start == kNoDate || entry.end == kNoDate) return;
  const FundTerms& terms = funds.LookUp(entry.fund_id);
  std::array<PeriodAmount, 128> kept;
  std::size_t count = 0;
  bool all_kept = true;
  VisitPledgePeriods(terms, entry, [&](std::int32_t period_start, std::int32_t period_end, double amount) {
    postings.Add(member_id, entry.fund_id, period_start, period_end, PostingAmount::kPledged, amount);
    if (count < kept.size()) {
      kept[count++] = {period_start, period_end, amount};
    } else {
      all_kept = false;
    }
  });
  if (all_kept) {
    for (std::size_t i = 0; i < count; ++i) {
      postings.Add(0, entry.fund_id, kept[i].period_start, kept[i].period_end, PostingAmount::kPledged,
                   kept[i].amount);
    }
    return;
  }
  VisitPledgePeriods(terms, entry, [&](std::int32_t period_start, std::int32_t period_end, double amount) {
    postings.Add(0, entry.fund_id, period_start, period_end, PostingAmount::kPledged, amount);
  });
}

}  // namespace

void PostContribution(PostingBook& postings, FundCache& funds, storage::ConstRecordBytes record) {
  std::int32_t member_id = Get(record, contribution::kMemberId);
  std::int32_t date = Get(record, contribution::kDate);
  int lines = std::min<int>(Get(record, contribution::kFundLineCount), contribution::kMaxFundLines);
  for (int i = 0; i < lines; ++i) {
    std::int32_t fund_id = Get(record, Nth(contribution::kFundLineFundId, i, contribution::kFundLineStride));
    double amount = Get(record, Nth(contribution::kFundLineAmount, i, contribution::kFundLineStride));
    const FundTerms& terms = funds.LookUp(fund_id);
    // A gift from before the fund's posting year ends the contribution's postings.
    if (terms.posting_year_start > date) return;
    int period = terms.posting_period;
    if (period == 0 || period == kOnce || period == kNoFrequency) period = kYearly;
    std::int32_t period_start = AlignToPeriod(terms.posting_year_start, date, period);
    std::int32_t period_end = period <= kBusinessDaily ? period_start : StepForward(period_start, period) - 1;
    AddForMemberAndAll(postings, member_id, fund_id, period_start, period_end, PostingAmount::kGiven, amount);
  }
}

void PostPledge(PostingBook& postings, FundCache& funds, storage::ConstRecordBytes record) {
  std::int32_t member_id = Get(record, pledge::kMemberId);
  int entries = std::min<int>(Get(record, pledge::kFundCount), pledge::kMaxFunds);
  for (int i = 0; i < entries; ++i) {
    PledgeEntry entry = ReadPledgeEntry(record, i);
    PostPledgeEntry(postings, funds, member_id, entry);
  }
}

void PostFunds(ConversionRun& run) {
  run.progress.BeginInlineStep("Modifying Fund Posting data into version 2 structures.");
  FundCache funds(run.data_set);
  PostingBook postings(run.data_set);
  bool contributions = VisitRecords(run, storage::kContribution, 1, "No CONTRIBUTIONS were found in the data set",
                                    [&](storage::RecordBytes record, std::int32_t) {
                                      if (Get(record, contribution::kDepositId) != 0) {
                                        PostContribution(postings, funds, record);
                                      }
                                    });
  // Pledges are posted whether or not there are contributions: what members pledged does not
  // depend on what was given. A data set without contributions tells only that in the log.
  run.progress.set_counter(0);
  VisitRecords(run, storage::kPledge, 1, contributions ? "No PLEDGES were found in the data set" : "",
               [&](storage::RecordBytes record, std::int32_t) { PostPledge(postings, funds, record); });
  postings.Flush();
  run.progress.EndStepSuccessful();
}

}  // namespace kirva::conversion
