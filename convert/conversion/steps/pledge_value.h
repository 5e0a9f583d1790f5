// What a pledge is worth: the value of one fund entry from its payment schedule (payments from
// the start through the end date, counted from the fund's posting year on, times the amount of
// one payment), with the entry's end moved to the end of the fund's posting period that holds
// its last payment; and the recalculation of a whole pledge record from its six fund entries.
#pragma once

#include <cstdint>

#include "convert/conversion/steps/fund_cache.h"
#include "convert/storage/data_set/record_fields.h"

namespace kirva::conversion {

struct PledgeEntry {
  std::int32_t fund_id = 0;
  double payment = 0;  // amount of one payment
  std::int32_t start = -1;
  std::int32_t end = -1;
  std::uint8_t frequency = 0;
  // An entry is in use when it has an amount or a fund; an entry of neither is an empty place,
  // whatever the pledge's fund count says.
  bool InUse() const { return payment != 0 || fund_id != 0; }
};

struct EntryValue {
  double value = 0;
  std::int32_t adjusted_end = -1;  // the entry's end when it has no dates
};

// Entry `index` (0..5) of a pledge record.
PledgeEntry ReadPledgeEntry(storage::ConstRecordBytes pledge, int index);

EntryValue ValueOfEntry(const PledgeEntry& entry, FundCache& funds);

// Sets the pledge's fund count (entries in use: amount or fund ID not 0), its total (the sum of
// the values of the entries in use that have an amount), its earliest start date (876581 when
// no entry is in use) and its latest adjusted end date (0 when none).
void RecalculatePledge(storage::RecordBytes pledge, FundCache& funds);

}  // namespace kirva::conversion
