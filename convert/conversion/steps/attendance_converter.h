// The converter of version-1 attendance records (ATT_REC kind 1): stored with the version-1 ID
// and the IDs of the member, group and meeting they link.
#pragma once

#include <cstdint>
#include <span>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

// Returns whether it took the record (false for a record that is not live).
bool ConvertAttendance(ConversionRun& run, std::span<const std::uint8_t> record);

}  // namespace kirva::conversion
