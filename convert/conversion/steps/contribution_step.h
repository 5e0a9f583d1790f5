// The contribution step "Modifying Contribution data into version 2 structures.": every
// contribution, in member and date order, gets its member's last name and the ID of the deposit
// that holds it (from the "Deposit to Contribution" relation); a missing member and a deposit
// that no longer exists (the link becomes 0) are written to the error log.
#pragma once

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

void ModifyContributions(ConversionRun& run);

}  // namespace kirva::conversion
