// The kind dispatch of a version-1 record file: byte 4 of each stored record names its kind
// within the file, and the record goes to the converter of that kind. A record too short to
// hold a kind, or of a kind the file does not have, is not taken. The run's account counts each.
#pragma once

#include <cstdint>
#include <span>

#include "convert/conversion/steps/conversion_run.h"
#include "convert/conversion/version1/record_file_scan.h"
#include "convert/kirvacnv/conversion_summary.h"

namespace kirva::conversion {

using KindConverterFunction = bool (*)(ConversionRun& run, std::span<const std::uint8_t> record);

struct KindConverter {
  std::uint8_t kind;
  KindConverterFunction convert;
  SummaryRow row;  // where the run's account counts the records of this kind
};

inline constexpr std::size_t kKindOffset = 4;

// The converter the scan of one file calls: it hands each record to the table's converter of
// the record's kind, and counts in `summary` the record as read and as stored (the converter
// counted a converted record of the row's type) or as not converted (it did not, and the log
// got a line about it), or as a record of another kind. `run`, `table` and `summary` must outlive the returned converter.
RecordConverter DispatchByKind(ConversionRun& run, std::span<const KindConverter> table, ConversionSummary& summary);

}  // namespace kirva::conversion
