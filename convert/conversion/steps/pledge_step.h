// The pledge step "Modifying Pledge data into version 2 structures.": every pledge, in member and
// date order, gets its member's last name and its recalculated fund count, total and date range;
// a member that is missing and a total that changed by more than 0.0049 are written to the
// error log.
#pragma once

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

void ModifyPledges(ConversionRun& run);

// Whether an old and a new total differ by more than 0.0049 (compared to a millionth of a unit,
// so that a difference that is 0.0049 in decimals is not more).
bool TotalChanged(double old_total, double new_total);

}  // namespace kirva::conversion
