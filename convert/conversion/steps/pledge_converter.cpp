#include "convert/conversion/steps/pledge_converter.h"

#include <algorithm>

#include "common/date_text.h"
#include "convert/conversion/steps/money_log_texts.h"
#include "convert/conversion/steps/pledge_overflow.h"
#include "convert/conversion/version1/version1_layouts.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace from = v1::pledge;
namespace to = storage::pledge;
namespace entry = storage::pledge_fund;
using storage::Get;
using storage::Nth;
using storage::Set;

template <typename Field>
constexpr Field Shifted(Field field, int by) {
  field.offset += by;
  return field;
}

// Version-1 fund entry `index` into the 21-byte entry layout at `offset` of `target`.
void ConvertFundEntry(std::span<const std::uint8_t> old, int index, storage::RecordBytes target, int offset) {
  Set(target, Shifted(entry::kFundId, offset), Get(old, Nth(from::kFundId, index, from::kFundSize)));
  Set(target, Shifted(entry::kPaymentAmount, offset), Get(old, Nth(from::kFundAmount, index, from::kFundSize)));
  Set(target, Shifted(entry::kStartDate, offset),
      ReadDateText(Get(old, Nth(from::kFundStartDate, index, from::kFundSize)), v1::kDatePattern));
  Set(target, Shifted(entry::kEndDate, offset),
      ReadDateText(Get(old, Nth(from::kFundEndDate, index, from::kFundSize)), v1::kDatePattern));
  Set(target, Shifted(entry::kFrequency, offset),
      static_cast<std::uint8_t>(Get(old, Nth(from::kFundFrequency, index, from::kFundSize)) + 1));
}

void BuildPledge(std::span<const std::uint8_t> old, int entries, storage::RecordBytes built, std::int32_t today) {
  storage::StartRecord(built, storage::kPledge, today);
  Set(built, storage::header::kId, Get(old, from::kId));
  Set(built, to::kMemberId, Get(old, from::kMemberId));
  Set(built, to::kDate, ReadDateText(Get(old, from::kDate), v1::kDatePattern));
  Set(built, to::kEnvelope, Get(old, from::kEnvelope));
  Set(built, to::kTotal, Get(old, from::kTotal));
  Set(built, to::kFundCount, static_cast<std::uint8_t>(entries));
  for (int i = 0; i < entries; ++i) ConvertFundEntry(old, i, built, to::kFundOffset + i * entry::kSize);
}

// Entries 7 to `count` of the version-1 pledge, appended to PlgSplit.Rec. Without the file
// (it could not be created) the entries are lost, as the driver has said on the screen.
void AppendOverflow(ConversionRun& run, std::span<const std::uint8_t> old, int count, std::int32_t pledge_id) {
  pledge_overflow::Record overflow{};
  Set(overflow, pledge_overflow::kPledgeId, pledge_id);
  Set(overflow, pledge_overflow::kCount, static_cast<std::uint8_t>(count - to::kMaxFunds));
  for (int i = to::kMaxFunds; i < count; ++i) {
    ConvertFundEntry(old, i, overflow, pledge_overflow::kEntriesOffset + (i - to::kMaxFunds) * entry::kSize);
  }
  if (!run.pledge_split_open) return;
  dos::DosResult<std::uint32_t> end = run.pledge_split_file.Seek(0, dos::SeekOrigin::kEnd);
  if (!end.ok()) return;
  dos::DosResult<std::uint32_t> written = run.pledge_split_file.Write(overflow);
  if (!written.ok() || written.value != overflow.size()) {
    // A part of a record would shift every later one: the file keeps whole records only.
    if (run.pledge_split_file.Seek(static_cast<std::int32_t>(end.value)).ok()) (void)run.pledge_split_file.Truncate();
  }
}

}  // namespace

bool ConvertPledge(ConversionRun& run, std::span<const std::uint8_t> record) {
  if (!StartConverterCall(run, record)) return false;
  std::copy_n(record.begin(), std::min(record.size(), run.version1_buffer.size()), run.version1_buffer.begin());
  std::span<const std::uint8_t> old(run.version1_buffer);
  int count = std::min<int>(Get(old, from::kFundCount), from::kMaxFunds);
  storage::RecordBytes built(run.version2_buffer);
  BuildPledge(old, std::min(count, to::kMaxFunds), built, run.conversion_date);
  if (!run.data_set.DsStore(built, storage::kPledge)) {
    run.log.WriteLine("Could NOT convert the Pledge record with Envelope # " + Get(built, to::kEnvelope) +
                      "  Dated: " + ConverterDateText(run, Get(built, to::kDate)));
    return false;
  }
  // The overflow record follows the stored pledge and carries the ID it was stored with: the
  // split-pledge step copies the second pledge's member and date from that pledge, so a pledge
  // that was refused (a duplicate ID) must leave no record that would copy another pledge, and
  // one whose version-1 ID was 0 must not leave a record with ID 0, which would end the file.
  std::int32_t id = Get(built, storage::header::kId);
  if (count > to::kMaxFunds) AppendOverflow(run, old, count, id);
  CountConverted(run, storage::kPledge, id);
  return true;
}

}  // namespace kirva::conversion
