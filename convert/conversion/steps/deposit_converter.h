// The converter of version-1 deposits (GRP_FND kind 3): the record is expanded and stored as a
// version-2 deposit with its ID, date, state, deposit number (as decimal text, empty for 0),
// total, up to ten payment-kind entries and up to thirty fund entries.
#pragma once

#include <cstdint>
#include <span>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

// True when the deposit was stored; one that cannot be stored is written to the error log.
bool ConvertDeposit(ConversionRun& run, std::span<const std::uint8_t> record);

}  // namespace kirva::conversion
