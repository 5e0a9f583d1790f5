// The converter of version-1 groups (GRP_FND kind 1): the stored group is expanded, its notes
// become a Note record, and the group is stored with the version-1 ID.
#pragma once

#include <cstdint>
#include <span>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

// Returns whether it took the record (false for a record that is not live).
bool ConvertGroup(ConversionRun& run, std::span<const std::uint8_t> record);

}  // namespace kirva::conversion
