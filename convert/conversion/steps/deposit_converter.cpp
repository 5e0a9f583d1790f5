/*
 * Turns one packed version-1 deposit into a version-2 record and stores it. The data passes
 * through the run's two buffers: the record is expanded into the version-1 buffer, and
 * BuildDeposit fills the version-2 buffer from there. A stored deposit is then counted under its
 * ID, a failed one is logged by its date.
 */
#include "convert/conversion/steps/deposit_converter.h"

#include <algorithm>
#include <string>

#include "common/date_text.h"
#include "convert/conversion/steps/money_log_texts.h"
#include "convert/conversion/version1/version1_expanders.h"
#include "convert/conversion/version1/version1_layouts.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace from = v1::deposit;
namespace to = storage::deposit;
using storage::Get;
using storage::Nth;
using storage::Set;

// Expects `old` to be expanded already, since the layout offsets are read straight from it.
// StartRecord comes first, and the fields are set over the record it has started.
void BuildDeposit(std::span<const std::uint8_t> old, storage::RecordBytes built, std::int32_t today) {
  storage::StartRecord(built, storage::kDeposit, today);
  Set(built, storage::header::kId, Get(old, from::kId));
  Set(built, to::kDate, ReadDateText(Get(old, from::kDate), v1::kDatePattern));
  Set(built, to::kState, Get(old, from::kState));
  std::int32_t number = Get(old, from::kNumber);
  Set(built, to::kNumber, number == 0 ? std::string() : std::to_string(number));
  Set(built, to::kTotal, Get(old, from::kTotal));
  Set(built, to::kByte52, 0);
  // Counts beyond the room of a version-2 deposit are damage; the entries that fit are kept.
  int kinds = std::min<int>(Get(old, from::kPaymentCount), to::kMaxPaymentKinds);
  int funds = std::min<int>(Get(old, from::kFundCount), to::kMaxFunds);
  // The limited counts are stored, not the ones read, so they match the entries copied below: 12
  // payment kinds in the old record give a count of 10 and ten entries.
  Set(built, to::kPaymentKindCount, static_cast<std::uint8_t>(kinds));
  Set(built, to::kFundCount, static_cast<std::uint8_t>(funds));
  for (int i = 0; i < kinds; ++i) {
    // The two versions space their entries differently, so each side steps by its own stride.
    Set(built, Nth(to::kPaymentKind, i, to::kPaymentKindStride), Get(old, Nth(from::kPaymentKind, i, from::kPaymentSize)));
    Set(built, Nth(to::kPaymentKindAmount, i, to::kPaymentKindStride), Get(old, Nth(from::kPaymentAmount, i, from::kPaymentSize)));
  }
  for (int i = 0; i < funds; ++i) {
    Set(built, Nth(to::kFundId, i, to::kFundStride), Get(old, Nth(from::kFundId, i, from::kFundSize)));
    Set(built, Nth(to::kFundAmount, i, to::kFundStride), Get(old, Nth(from::kFundAmount, i, from::kFundSize)));
  }
}

}  // namespace

bool ConvertDeposit(ConversionRun& run, std::span<const std::uint8_t> record) {
  // A record refused here is neither expanded nor stored, and the buffers are not filled from it.
  if (!StartConverterCall(run, record)) return false;
  ExpandDeposit(record, run.version1_buffer);
  storage::RecordBytes built(run.version2_buffer);
  BuildDeposit(run.version1_buffer, built, run.conversion_date);
  if (!run.data_set.DsStore(built, storage::kDeposit)) {
    // The date is taken from the built record, where it is already a day number and no longer
    // text.
    run.log.WriteLine("Could NOT convert the Deposit record  Dated: " + ConverterDateText(run, Get(built, to::kDate)));
    return false;
  }
  CountConverted(run, storage::kDeposit, Get(built, storage::header::kId));
  return true;
}

}  // namespace kirva::conversion
