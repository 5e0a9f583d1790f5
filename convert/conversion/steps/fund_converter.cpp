/*
 * Converts one version-1 fund, reading its fields directly from the packed record and building the
 * new one in the run's version-2 buffer. The posting period depends on the fund's other code, so
 * that code is worked out first.
 */
#include "convert/conversion/steps/fund_converter.h"

#include <string>

#include "common/date_text.h"
#include "convert/conversion/steps/converted_record.h"
#include "convert/conversion/version1/version1_layouts.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace old = v1::fund;
namespace now = storage::fund;
using storage::Get;
using storage::Set;

constexpr std::uint8_t kHighestPostingPeriod = 10;

std::string PositiveNumberText(std::int32_t number) { return number > 0 ? std::to_string(number) : std::string(); }

}  // namespace

// The smaller of the two codes wins: a version-1 period of 5 becomes 6, and with a `byte_112` of 3
// the result is 3. A period of 10 becomes 11 and, if `byte_112` is at least 11, ends as 10.
std::uint8_t FundPostingPeriod(std::uint8_t version1_period, std::uint8_t byte_112) {
  auto period = static_cast<std::uint8_t>(version1_period + 1);
  if (byte_112 < period) period = byte_112;
  if (period == kHighestPostingPeriod + 1) period = kHighestPostingPeriod;
  return period;
}

bool ConvertFund(ConversionRun& run, std::span<const std::uint8_t> record) {
  if (!StartConverterCall(run, record)) return false;
  std::span<std::uint8_t> v2 = BeginConvertedRecord(run, storage::kFund, Get(record, old::kId));
  Set(v2, now::kName, Get(record, old::kName));
  Set(v2, now::kText25, Get(record, old::kText25));
  // Zero and negative numbers become an empty text.
  Set(v2, now::kCode, PositiveNumberText(Get(record, old::kCode)));
  Set(v2, now::kText20, PositiveNumberText(Get(record, old::kNumber97)));
  const auto byte_112 = static_cast<std::uint8_t>(Get(record, old::kByte101) + 1);
  Set(v2, now::kByte112, byte_112);
  Set(v2, now::kPostingPeriod, FundPostingPeriod(Get(record, old::kPostingPeriod), byte_112));
  Set(v2, now::kByte114, Get(record, old::kByte103));
  Set(v2, now::kPostingYearStart, ReadDateText(Get(record, old::kPostingYearStart), v1::kDatePattern));
  // The result is not passed on: a fund that cannot be stored gets its log line, and the record
  // still counts as taken.
  StoreConvertedRecord(run, v2, storage::kFund, "Could NOT convert the Fund record of " + Get(record, old::kName));
  return true;
}

}  // namespace kirva::conversion
