/*
 * Holds what converters share at both ends of a call: the check for a live record, and the
 * bookkeeping after a store.
 */
#include "convert/conversion/steps/conversion_run.h"

#include <algorithm>

namespace kirva::conversion {

bool StartConverterCall(ConversionRun& run, std::span<const std::uint8_t> record) {
  // The size is tested first, so begin() + 4 stays inside the record.
  if (record.size() < 4 || !std::all_of(record.begin(), record.begin() + 4, [](std::uint8_t b) { return b == 0; })) {
    return false;
  }
  run.version1_buffer.fill(0);
  run.progress.Tick();
  return true;
}

void CountConverted(ConversionRun& run, int type, std::int32_t id) {
  if (run.id_table != nullptr) run.id_table->TmPut(static_cast<std::uint8_t>(type), id);
  // Types outside 0..10 have no counter.
  if (type >= 0 && type < kCountedTypes) ++run.counters[type].converted;
}

}  // namespace kirva::conversion
