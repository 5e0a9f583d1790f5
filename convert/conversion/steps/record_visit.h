// The walk of the modification steps over the records of one type in the order of one of its
// keys: each record is read into the step's buffer, the progress mark turns once for it, and the
// step's visitor gets it with its record number. A key without entries is reported with the
// step's own error-log line.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

using RecordVisitor = std::function<void(storage::RecordBytes record, std::int32_t record_number)>;

// False (after writing `none_line`, unless it is empty, to the error log) when the type has no
// record. A record that cannot be read is counted and skipped.
bool VisitRecords(ConversionRun& run, int type, int key_number, std::string_view none_line, const RecordVisitor& visit);

}  // namespace kirva::conversion
