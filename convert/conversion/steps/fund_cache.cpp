/*
 * Answers a look-up from the funds already read, or else reads the fund's record into the next
 * free slot, which counts as kept only once the read has succeeded.
 */
#include "convert/conversion/steps/fund_cache.h"

#include "common/day_number.h"
#include "common/length_text.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  // For "  ab " the first non-blank is at 2 and the last at 3, so 3 - 2 + 1 = 2 characters are
  // taken.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

const FundTerms& FundCache::LookUp(std::int32_t fund_id) {
  for (int i = 0; i < used_; ++i) {
    if (entries_[i].id == fund_id) return entries_[i];
  }
  std::array<std::uint8_t, storage::kRecordBufferSize> record{};
  FundTerms& terms = used_ < kCapacity ? entries_[used_] : uncached_;
  terms = FundTerms{};
  terms.id = fund_id;
  // used_ stays as it was, so the next look-up that misses overwrites these defaults, and this ID
  // is read again when asked for.
  if (!data_set_.DsReadById(record, storage::kFund, fund_id)) return terms;
  namespace fund = storage::fund;
  std::int32_t year_start = storage::Get(record, fund::kPostingYearStart);
  terms.posting_year_start = year_start == kNoDate ? 0 : year_start;
  terms.posting_period = storage::Get(record, fund::kPostingPeriod);
  terms.byte_112 = storage::Get(record, fund::kByte112);
  terms.label = CutText(Trimmed(storage::Get(record, fund::kName)) + " (" + storage::Get(record, fund::kCode) + ")", 35);
  if (used_ < kCapacity) ++used_;
  return terms;
}

}  // namespace kirva::conversion
