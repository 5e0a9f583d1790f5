// The converter of version-1 funds (ATT_REC kind 2): stored with the version-1 ID; the numbers
// of version 1 become decimal texts, the codes counted from 0 are counted from 1, and the
// posting period is kept within the codes 1 to 10.
#pragma once

#include <cstdint>
#include <span>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

// Returns whether it took the record (false for a record that is not live).
bool ConvertFund(ConversionRun& run, std::span<const std::uint8_t> record);

// The posting period code of a fund: the version-1 period plus 1, lowered to `byte_112` (the
// fund's other code, from 1) when that is smaller; 11 becomes 10.
std::uint8_t FundPostingPeriod(std::uint8_t version1_period, std::uint8_t byte_112);

}  // namespace kirva::conversion
