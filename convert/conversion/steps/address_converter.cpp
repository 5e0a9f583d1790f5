/*
 * Turns a live version-1 address into a version-2 address under the same ID and passes it to the
 * shared store routine. Text that no longer fits is reported from the version-1 record, since the
 * new record holds just the shortened lines.
 */
#include "convert/conversion/steps/address_converter.h"

#include "convert/conversion/steps/converted_record.h"
#include "convert/conversion/version1/version1_layouts.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {
namespace {

namespace old = v1::address;
namespace now = storage::address;
using storage::Get;
using storage::Set;

// A line that exactly fills the new field loses nothing: with a capacity of 40, a line of 40
// characters passes and one of 41 starts the report. One long line is enough for both to be
// logged.
void WarnOfCutLines(ConversionRun& run, std::span<const std::uint8_t> v1) {
  const std::string line1 = Get(v1, old::kLine1);
  const std::string line2 = Get(v1, old::kLine2);
  const auto cut = static_cast<std::size_t>(now::kLine1.capacity);
  if (line1.size() <= cut && line2.size() <= cut) return;
  run.log.WriteLine("The fields Addr1 and Addr2 lost some trailing characters");
  run.log.WriteLine("for the following address:");
  run.log.WriteLine(line1);
  if (!line2.empty()) run.log.WriteLine(line2);
  const std::string city = Get(v1, old::kCity);
  run.log.WriteLine(city + ", " + city + " " + Get(v1, old::kState) + " " + Get(v1, old::kPostalCode) + " " +
                    Get(v1, old::kText15));
}

}  // namespace

bool ConvertAddress(ConversionRun& run, std::span<const std::uint8_t> record) {
  if (!StartConverterCall(run, record)) return false;
  std::span<std::uint8_t> v2 = BeginConvertedRecord(run, storage::kAddress, Get(record, old::kId));
  Set(v2, now::kLine1, Get(record, old::kLine1));
  Set(v2, now::kLine2, Get(record, old::kLine2));
  Set(v2, now::kCity, Get(record, old::kCity));
  Set(v2, now::kState, Get(record, old::kState));
  Set(v2, now::kPostalCode, Get(record, old::kPostalCode));
  Set(v2, now::kText15, Get(record, old::kText15));
  WarnOfCutLines(run, record);
  // The failure text is built before the store is tried, and names the address by its shortened
  // first line.
  StoreConvertedRecord(run, v2, storage::kAddress,
                       "Could NOT convert the address record of " + Get(v2, now::kLine1) + ", " + Get(v2, now::kCity));
  return true;
}

}  // namespace kirva::conversion
