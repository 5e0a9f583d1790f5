/*
 * Walks one key of a record type and hands each readable record to the visitor through a single
 * buffer that is reused for the whole walk.
 */
#include "convert/conversion/steps/record_visit.h"

#include <array>

#include "convert/conversion/steps/index_walk.h"

namespace kirva::conversion {

bool VisitRecords(ConversionRun& run, int type, int key_number, std::string_view none_line, const RecordVisitor& visit) {
  IndexWalk walk(run.data_set, type, key_number);
  if (!walk.First()) {
    if (!none_line.empty()) run.log.WriteLine(none_line);
    return false;
  }
  std::array<std::uint8_t, storage::kRecordBufferSize> record{};
  do {
    run.progress.Tick();
    // Clears the bytes left by the previous record before the next read.
    record.fill(0);
    if (run.data_set.DsReadAt(record, type, walk.record_number())) visit(record, walk.record_number());
  } while (walk.Next());
  return true;
}

}  // namespace kirva::conversion
