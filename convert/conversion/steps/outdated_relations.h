// The last step of the conversion, "Clearing outdated version 1 relations.": every relation of
// the types only the conversion used (members to addresses and households, contributions,
// deposits, pledges and their funds, exported deposits) is removed, type after type.
#pragma once

#include "convert/conversion/steps/conversion_run.h"

namespace kirva::conversion {

void ClearOutdatedRelations(ConversionRun& run);

}  // namespace kirva::conversion
