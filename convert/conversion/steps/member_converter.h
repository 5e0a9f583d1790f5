// The converter of version-1 members (MEM_ADD kind 1): the stored member is expanded, its notes
// become a Note record, and the version-2 person (kind 0) is stored with the version-1 ID. The
// household fields stay empty until the household step; the tax identification is kept as it
// was. A member that cannot be stored is written to the error log and skipped.
#pragma once

#include <cstdint>
#include <span>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

// Returns whether it took the record (false for a record that is not live).
bool ConvertMember(ConversionRun& run, std::span<const std::uint8_t> record);

}  // namespace kirva::conversion
