/*
 * Converts a contribution in two stages through the run's shared buffers. The stored record is
 * first expanded into the version-1 buffer, so that the field-by-field copy into the version-2
 * buffer deals with one layout. The result is stored and, on success, counted; on failure it is
 * logged.
 */
#include "convert/conversion/steps/contribution_converter.h"

#include <algorithm>

#include "common/date_text.h"
#include "convert/conversion/steps/money_log_texts.h"
#include "convert/conversion/version1/version1_expanders.h"
#include "convert/conversion/version1/version1_layouts.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace from = v1::contribution;
namespace to = storage::contribution;
using storage::Get;
using storage::Nth;
using storage::Set;

// Expects the expanded layout, not the record as stored. The ID is kept, because the contribution
// step later finds the deposit of a contribution through it.
void BuildContribution(std::span<const std::uint8_t> old, storage::RecordBytes built, std::int32_t today) {
  storage::StartRecord(built, storage::kContribution, today);
  Set(built, storage::header::kId, Get(old, from::kId));
  Set(built, to::kMemberId, Get(old, from::kMemberId));
  Set(built, to::kDate, ReadDateText(Get(old, from::kDate), v1::kDatePattern));
  Set(built, to::kEnvelope, Get(old, from::kEnvelope));
  Set(built, to::kTotal, Get(old, from::kTotal));
  // Source and target entries have different sizes, so each side is addressed with its own stride;
  // mixing them up would go unnoticed for entry 0 and misplace the later ones.
  for (int i = 0; i < to::kPaymentCount; ++i) {
    Set(built, Nth(to::kPaymentKind, i, to::kPaymentStride), Get(old, Nth(from::kPaymentKindField, i, from::kPaymentSize)));
    Set(built, Nth(to::kPaymentAmount, i, to::kPaymentStride), Get(old, Nth(from::kPaymentAmountField, i, from::kPaymentSize)));
    Set(built, Nth(to::kPaymentText16, i, to::kPaymentStride), Get(old, Nth(from::kPaymentText16Field, i, from::kPaymentSize)));
    Set(built, Nth(to::kPaymentText5, i, to::kPaymentStride), Get(old, Nth(from::kPaymentText5Field, i, from::kPaymentSize)));
  }
  // A version-2 contribution has room for eleven fund lines; a larger count is damage.
  int lines = std::min<int>(Get(old, from::kFundLineCount), to::kMaxFundLines);
  Set(built, to::kFundLineCount, static_cast<std::uint8_t>(lines));
  for (int i = 0; i < lines; ++i) {
    Set(built, Nth(to::kFundLineFundId, i, to::kFundLineStride), Get(old, Nth(from::kFundIdField, i, from::kFundLineSize)));
    Set(built, Nth(to::kFundLineAmount, i, to::kFundLineStride), Get(old, Nth(from::kFundAmountField, i, from::kFundLineSize)));
    Set(built, Nth(to::kFundLineByte, i, to::kFundLineStride), Get(old, Nth(from::kFundByteField, i, from::kFundLineSize)));
  }
}

}  // namespace

bool ConvertContribution(ConversionRun& run, std::span<const std::uint8_t> record) {
  if (!StartConverterCall(run, record)) return false;
  // StartConverterCall has just zero-filled this buffer, so nothing of the previous record remains
  // in it when the expansion begins.
  ExpandContribution(record, run.version1_buffer);
  storage::RecordBytes built(run.version2_buffer);
  BuildContribution(run.version1_buffer, built, run.conversion_date);
  if (!run.data_set.DsStore(built, storage::kContribution)) {
    run.log.WriteLine("Could NOT convert the Contribution record with Envelope # " + Get(built, to::kEnvelope) +
                      "  Dated: " + ConverterDateText(run, Get(built, to::kDate)));
    // Leaving here keeps a failed record out of both the counter and the ID table.
    return false;
  }
  CountConverted(run, storage::kContribution, Get(built, storage::header::kId));
  return true;
}

}  // namespace kirva::conversion
