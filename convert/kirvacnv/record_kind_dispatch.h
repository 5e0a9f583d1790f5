// The kind dispatch of a version-1 record file: byte 4 of each stored record names its kind
// within the file, and the record goes to the converter of that kind. A record too short to
// hold a kind, or of a kind the file does not have, is not taken.
#pragma once

#include <cstdint>
#include <span>

#include "convert/conversion/steps/conversion_run.h"
#include "convert/conversion/version1/record_file_scan.h"

namespace kirva::conversion {

using KindConverterFunction = bool (*)(ConversionRun& run, std::span<const std::uint8_t> record);

struct KindConverter {
  std::uint8_t kind;
  KindConverterFunction convert;
};

inline constexpr std::size_t kKindOffset = 4;

// The converter the scan of one file calls: it hands each record to the table's converter of
// the record's kind. `run` and `table` must outlive the returned converter.
RecordConverter DispatchByKind(ConversionRun& run, std::span<const KindConverter> table);

}  // namespace kirva::conversion
