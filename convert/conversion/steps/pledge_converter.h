// The converter of version-1 pledges (GRP_FND kind 4): entries 1 to 6 go into the version-2
// pledge with its ID, member, date, envelope number and total; entries 7 to 11 of a longer
// pledge go into the overflow file PlgSplit.Rec (pledge_overflow.h), from which the split-pledge
// step adds a second pledge. The total, fund count and date range are recalculated later by the
// pledge step.
#pragma once

#include <cstdint>
#include <span>

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

// True when the pledge was stored; one that cannot be stored is written to the error log and
// leaves no overflow record. The overflow record carries the ID the pledge was stored with.
bool ConvertPledge(ConversionRun& run, std::span<const std::uint8_t> record);

}  // namespace kirva::conversion
