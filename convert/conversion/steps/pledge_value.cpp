/*
 * Works out what a pledge record is worth and rewrites its summary fields in place.
 * RecalculatePledge goes through the fund entries, has ValueOfEntry price those with an amount by
 * the fund's terms from the caller's cache, and folds values and dates into running results. The
 * fields are set after the loop; storing the record is left to the caller.
 */
#include "convert/conversion/steps/pledge_value.h"

#include <algorithm>

#include "common/day_number.h"
#include "convert/conversion/steps/money_rounding.h"
#include "convert/conversion/steps/payment_schedule.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {

namespace pledge = storage::pledge;
namespace pledge_fund = storage::pledge_fund;
using storage::Get;

PledgeEntry ReadPledgeEntry(storage::ConstRecordBytes record, int index) {
  PledgeEntry entry;
  entry.fund_id = Get(record, pledge::FundField(pledge_fund::kFundId, index));
  entry.payment = Get(record, pledge::FundField(pledge_fund::kPaymentAmount, index));
  entry.start = Get(record, pledge::FundField(pledge_fund::kStartDate, index));
  entry.end = Get(record, pledge::FundField(pledge_fund::kEndDate, index));
  entry.frequency = Get(record, pledge::FundField(pledge_fund::kFrequency, index));
  return entry;
}

EntryValue ValueOfEntry(const PledgeEntry& entry, FundCache& funds) {
  EntryValue result{0, entry.end};
  if (entry.start == kNoDate || entry.end == kNoDate) return result;
  const FundTerms& terms = funds.LookUp(entry.fund_id);
  int period = terms.posting_period;
  // A one-time posting period is replaced by a year, so the end moves to the end of a posting
  // year.
  if (period == kOnce) period = kYearly;
  std::int32_t payments = CountPayments(entry.start, entry.end, entry.frequency, terms.posting_year_start);
  // The date of the last payment, counted from the first payment that was counted.
  std::int32_t last_payment = entry.start;
  if (payments >= 1) last_payment = FirstCountedPayment(entry.start, entry.frequency, terms.posting_year_start);
  // The first counted payment is one of them: 3 payments need 2 steps.
  if (payments >= 2) last_payment = Advance(last_payment, entry.frequency, payments - 1);
  std::int32_t end = AlignToPeriod(terms.posting_year_start, last_payment, period);
  // One period past the aligned date, less a day, is the period's last day: with calendar months,
  // March 15 gives March 1, April 1, then March 31.
  if (period > kBusinessDaily) end = StepForward(end, period) - 1;
  result.adjusted_end = end;
  result.value = RoundMoney(payments * entry.payment);
  return result;
}

void RecalculatePledge(storage::RecordBytes record, FundCache& funds) {
  double total = 0;
  int in_use = 0;
  std::int32_t earliest_start = kLastDayNumber;
  std::int32_t latest_end = 0;
  for (int i = 0; i < pledge::kMaxFunds; ++i) {
    PledgeEntry entry = ReadPledgeEntry(record, i);
    if (!entry.InUse()) continue;
    ++in_use;
    std::int32_t end = entry.end;
    // An entry with a fund but no amount adds nothing to the total, yet it is counted and its
    // dates still widen the range.
    if (entry.payment != 0) {
      EntryValue value = ValueOfEntry(entry, funds);
      AddMoney(total, value.value);
      end = value.adjusted_end;
    }
    earliest_start = std::min(earliest_start, entry.start);
    latest_end = std::max(latest_end, end);
  }
  storage::Set(record, pledge::kTotal, total);
  storage::Set(record, pledge::kFundCount, static_cast<std::uint8_t>(in_use));
  storage::Set(record, pledge::kEarliestStart, earliest_start);
  storage::Set(record, pledge::kLatestEnd, latest_end);
}

}  // namespace kirva::conversion
