// The converter of version-1 contributions (GRP_FND kind 2): the record is expanded into the
// current version-1 layout and stored as a version-2 contribution with its ID, member, date,
// envelope number, total, three payment entries and up to eleven fund lines; the member's last
// name and the deposit link are filled in later by the contribution step.
#pragma once

#include <cstdint>
#include <span>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

// True when the contribution was stored; a record that is not live is ignored, one that cannot
// be stored is written to the error log.
bool ConvertContribution(ConversionRun& run, std::span<const std::uint8_t> record);

}  // namespace kirva::conversion
