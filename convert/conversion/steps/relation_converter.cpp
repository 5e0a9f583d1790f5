/*
 * Copies the three fields of a version-1 relation into a new record, stores it, and counts it as
 * converted only once the store has succeeded.
 */
#include "convert/conversion/steps/relation_converter.h"

#include "convert/conversion/steps/converted_record.h"
#include "convert/conversion/version1/version1_layouts.h"
#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {

bool ConvertRelation(ConversionRun& run, std::span<const std::uint8_t> record) {
  using storage::Get;
  using storage::Set;
  if (!StartConverterCall(run, record)) return false;
  std::span<std::uint8_t> v2 = BeginConvertedRecord(run, storage::kRelation, 0);
  Set(v2, storage::relation::kRelationType, Get(record, v1::relation::kType));
  Set(v2, storage::relation::kLeftId, Get(record, v1::relation::kLeftId));
  Set(v2, storage::relation::kRightId, Get(record, v1::relation::kRightId));
  if (!run.data_set.DsStore(v2, storage::kRelation)) {
    // A failed store costs just this relation: it is logged and left out of the count, and the
    // record still counts as taken, so the result is true.
    run.log.WriteLine("Could NOT convert a relation record, this is not critical.");
    return true;
  }
  ++run.counters[storage::kRelation].converted;
  return true;
}

}  // namespace kirva::conversion
