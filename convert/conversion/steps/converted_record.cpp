/*
 * Frames a converter's work: one function opens the record, the other stores it and accounts for
 * it. The span handed out views the run's single version-2 buffer, so a record must be stored
 * before the next one is begun.
 */
#include "convert/conversion/steps/converted_record.h"

#include "convert/storage/data_set/record_layouts.h"

namespace kirva::conversion {

std::span<std::uint8_t> BeginConvertedRecord(ConversionRun& run, int type, std::int32_t id) {
  std::span<std::uint8_t> record(run.version2_buffer.data(), static_cast<std::size_t>(storage::TypeInfo(type).length));
  storage::StartRecord(record, type, run.conversion_date);
  storage::Set(record, storage::header::kId, id);
  return record;
}

bool StoreConvertedRecord(ConversionRun& run, std::span<std::uint8_t> record, int type,
                          std::string_view failure_line) {
  if (!run.data_set.DsStore(record, type)) {
    run.log.WriteLine(failure_line);
    return false;
  }
  // Reached only after a successful store, so a failed record is never counted.
  CountConverted(run, type, storage::Get(record, storage::header::kId));
  return true;
}

}  // namespace kirva::conversion
